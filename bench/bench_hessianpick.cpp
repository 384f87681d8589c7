// One Hessianpick run on a 1000-atom structure with 299 SELECTCAR records.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/args.hpp"
#include "platform/units.hpp"
#include "tools/hessianpick.hpp"

namespace {

struct Fixture {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "hessianpick-bench";
  std::string structure = (dir / "CONTCAR").string();
  std::string selection = (dir / "SELECTCAR").string();

  Fixture() {
    std::filesystem::create_directories(dir);
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::ofstream poscar(structure);
    poscar << "bench box\n   1.0\n  30.0 0.0 0.0\n  0.0 30.0 0.0\n  0.0 0.0 30.0\n   Pt   O\n   800  200\n"
              "Selective dynamics\nDirect\n";
    for (int i = 0; i < 1000; ++i) poscar << "  " << u(engine) << "  " << u(engine) << "  " << u(engine) << "  T T T\n";
    std::ofstream selectcar(selection);
    for (int k = 1; k <= 299; ++k) selectcar << (k * 3) << "  " << (k % 7 == 0 ? -1.0 : 2.5) << "\n";
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

void BM_Hessianpick1000Atoms299Records(benchmark::State& state) {
  Fixture fixture;
  const char* argv[] = {"Hessianpick", "-POS", fixture.structure.c_str(), "-V", fixture.selection.c_str()};
  platform::set_command_line(5, argv);
  for (auto _ : state) {
    platform::ConsoleCapture console;
    hessianpick::run();
    benchmark::DoNotOptimize(console.text().size());
  }
  platform::units_end_of_run(false);
}
BENCHMARK(BM_Hessianpick1000Atoms299Records)->Unit(benchmark::kMillisecond);

}  // namespace
