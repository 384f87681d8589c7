// Hessianpick on a 1000-atom structure with 299 SELECTCAR records: the run inside this process,
// and the whole process as a user starts it (fork, exec, loading, the run, exit), timed by the
// wall clock, beside the process's start-up alone (it stops at once for a missing file). The
// program is the one built with this benchmark, or the one at the path in the environment variable
// HESSIANPICK_EXE.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/args.hpp"
#include "platform/stop.hpp"
#include "platform/units.hpp"
#include "tools/hessianpick.hpp"

extern char** environ;

namespace {

// The files in memory where the system offers a folder there, so that the figures are the tool's
// and not the disk's.
std::filesystem::path scratch_root() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
  return std::filesystem::temp_directory_path();
}

struct Fixture {
  std::filesystem::path dir = scratch_root() / ("hessianpick-bench-" + std::to_string(getpid()));
  std::string structure = (dir / "CONTCAR").string();
  std::string selection = (dir / "SELECTCAR").string();

  // `cell` "cubic" or "hexagonal": the second exercises the general minimum-image search.
  explicit Fixture(const std::string& cell = "cubic") {
    std::filesystem::create_directories(dir);
    std::mt19937 engine(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::ofstream poscar(structure);
    poscar << "bench box\n   1.0\n";
    if (cell == "cubic")
      poscar << "  30.0 0.0 0.0\n  0.0 30.0 0.0\n  0.0 0.0 30.0\n";
    else
      poscar << "  32.0 0.0 0.0\n  16.0 27.712812921102035 0.0\n  0.0 0.0 30.0\n";
    poscar << "   Pt   O\n   800  200\nSelective dynamics\nDirect\n";
    poscar.precision(16);
    for (int i = 0; i < 1000; ++i)
      poscar << "  " << u(engine) << "  " << u(engine) << "  " << u(engine) << "  T T T\n";
    std::ofstream selectcar(selection);
    for (int k = 1; k <= 299; ++k) selectcar << (k * 3) << "  " << (k % 7 == 0 ? -1.0 : 2.5) << "\n";
  }
  ~Fixture() { std::filesystem::remove_all(dir); }
};

void BM_Hessianpick1000Atoms299Records(benchmark::State& state) {
  Fixture fixture(state.range(0) == 0 ? "cubic" : "hexagonal");
  const char* argv[] = {"Hessianpick", "-POS", fixture.structure.c_str(), "-V", fixture.selection.c_str()};
  platform::set_command_line(5, argv);
  for (auto _ : state) {
    platform::ConsoleCapture console;
    hessianpick::run();
    benchmark::DoNotOptimize(console.text().size());
  }
  platform::units_end_of_run(false);
}
BENCHMARK(BM_Hessianpick1000Atoms299Records)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::string program_path() {
  if (const char* given = std::getenv("HESSIANPICK_EXE")) return given;
  return HESSIANPICK_BUILT_EXE;
}

// One process of the tool, standard output to /dev/null; its exit status. With
// `missing_structure` the structure file it is given does not exist.
int run_process(const std::string& program, const Fixture& fixture, bool missing_structure = false) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const std::string structure = missing_structure ? fixture.structure + ".missing" : fixture.structure;
  std::string args[] = {"Hessianpick", "-POS", structure, "-V", fixture.selection};
  char* argv[] = {args[0].data(), args[1].data(), args[2].data(), args[3].data(), args[4].data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) return -1;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_HessianpickWholeProcess(benchmark::State& state) {
  Fixture fixture(state.range(0) == 0 ? "cubic" : "hexagonal");
  const std::string program = program_path();
  if (run_process(program, fixture) != 0) {
    state.SkipWithError(("cannot run " + program).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(run_process(program, fixture));
}
BENCHMARK(BM_HessianpickWholeProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start-up and end of the process with next to no work: the banner, then the stop after the
// message that the structure file is missing.
void BM_HessianpickStartUpAlone(benchmark::State& state) {
  Fixture fixture;
  const std::string program = program_path();
  if (run_process(program, fixture, true) != platform::exit_after_message) {
    state.SkipWithError(("cannot run " + program).c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(run_process(program, fixture, true));
}
BENCHMARK(BM_HessianpickStartUpAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
