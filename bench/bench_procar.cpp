// read_procar on a large PROCAR (60 k-points, 120 bands, 100 ions; about 150 MB), generated here in
// the layout of the "lm decomposed + phase" files (band blocks of 3 * nions + 6 records). The same
// file and the same reading by gfortran -O2: bench/gfortran/procar_bench.f90.
//
// BM_ReadAndMemchr is the floor the reader is measured against in the same run: read() and memchr
// over the same file, nothing else.
//
// The counter rss_growth_MB is the growth of the process's peak resident memory over the reading;
// it stays the same for a file a quarter the size (BM_ReadProcarQuarterFile), so the reader's
// memory does not depend on the file's size.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/array.hpp"
#include "platform/units.hpp"
#include "toolbox/molecules/electronic/procar.hpp"

namespace {

constexpr int nbands = 120, nions = 100, unit = 41;

double value(int j, int b, int i, int col) { return ((i * 7 + b * 3 + j + col) % 1000) / 1000.0; }

// The file, record for record as procar_bench.f90 writes it.
std::string generate(int nkpts) {
  const std::string name = (std::filesystem::temp_directory_path() /
                            ("bench_procar_" + std::to_string(getpid()) + "_" + std::to_string(nkpts) + ".txt"))
                               .string();
  std::FILE* f = std::fopen(name.c_str(), "w");
  if (!f) throw std::runtime_error("cannot write " + name);
  std::fprintf(f, "PROCAR lm decomposed + phase\n");
  std::fprintf(f, "# of k-points:%5d         # of bands:%4d         # of ions:%4d\n", nkpts, nbands, nions);
  for (int j = 1; j <= nkpts; ++j) {
    std::fprintf(f, "\n k-point %4d :    0.06250000 0.06250000 0.06250000     weight = 0.00390625\n", j);
    for (int b = 1; b <= nbands; ++b) {
      std::fprintf(f, b == 1 ? "\n" : " \n");
      std::fprintf(f, "band%4d # energy%14.8f # occ.%12.8f\n \n", b, -50 + 0.5 * b + 0.001 * j, b <= 60 ? 1.0 : 0.0);
      std::fprintf(f, "ion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2    tot\n");
      for (int i = 1; i <= nions; ++i) {
        std::fprintf(f, "%3d", i);
        double tot = 0;
        for (int col = 1; col <= 9; ++col) {
          std::fprintf(f, "%7.3f", value(j, b, i, col));
          tot += value(j, b, i, col);
        }
        std::fprintf(f, "%7.3f\n", tot);
      }
      std::fprintf(f, "tot");
      for (int col = 1; col <= 10; ++col) std::fprintf(f, "%7.3f", 0.5);
      std::fprintf(f, "\nion      s     py     pz     px    dxy    dyz    dz2    dxz    dx2\n");
      for (int k = 1; k <= 2 * nions; ++k) {
        std::fprintf(f, "%3d", (k + 1) / 2);
        for (int col = 1; col <= 9; ++col) std::fprintf(f, "%7.3f", -value(j, b, k, col));
        std::fprintf(f, "\n");
      }
    }
  }
  std::fclose(f);
  return name;
}

long peak_rss_kb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

void read_file(benchmark::State& state, int nkpts) {
  const std::string name = generate(nkpts);
  const int kpsel = static_cast<int>(state.range(0)) == 0 ? nkpts : static_cast<int>(state.range(0));
  platform::Array<double, 3> c2mo("c2mo", 1, nbands, 9 * nions);
  platform::Array<double, 2> epsmo("epsmo", 1, nbands), occmo("occmo", 1, nbands);
  int nk = 0, nb = 0, ni = 0;
  const long before = peak_rss_kb();
  {
    platform::ConsoleCapture console;
    for (auto _ : state) {
      toolbox_molecules::read_procar(name, unit, c2mo, epsmo, occmo, kpsel, false, nk, nb, ni);
      benchmark::DoNotOptimize(c2mo(1, nbands, 9 * nions));
    }
  }
  const double expected = value(kpsel, nbands, nions, 9);
  if (nk != nkpts || c2mo(1, nbands, 9 * nions) != expected) state.SkipWithError("wrong values read");
  state.counters["rss_growth_MB"] = static_cast<double>(peak_rss_kb() - before) / 1024.0;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(name)) / (1 << 20);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(name)));
  std::filesystem::remove(name);
}

// The floor under the reader: every record of the same file taken as a view and nothing else.
void BM_RecordScanOnly(benchmark::State& state) {
  const std::string name = generate(60);
  std::int64_t records = 0;
  for (auto _ : state) {
    platform::open_unit(unit, name, platform::FileStatus::old);
    platform::RecordStream& in = platform::unit_stream(unit);
    std::string_view record;
    while (in.next_record(record)) ++records;
    platform::close_unit(unit);
  }
  benchmark::DoNotOptimize(records);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(name)));
  std::filesystem::remove(name);
}
BENCHMARK(BM_RecordScanOnly)->Unit(benchmark::kMillisecond);

// The machine's own reading of the same file: read() into one buffer of 1 MiB and memchr for
// every line end, nothing else. BM_ReadProcar/0 passes over 59 of the 60 k-points; its time over
// this one's is the reader's cost per byte against the floor.
void BM_ReadAndMemchr(benchmark::State& state) {
  const std::string name = generate(60);
  std::vector<char> buffer(1 << 20);
  std::int64_t lines = 0;
  for (auto _ : state) {
    const int fd = open(name.c_str(), O_RDONLY);
    if (fd < 0) {
      state.SkipWithError("cannot open the file");
      break;
    }
    for (ssize_t got; (got = read(fd, buffer.data(), buffer.size())) > 0;) {
      const char* p = buffer.data();
      const char* const end = p + got;
      while (const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        ++lines;
        p = static_cast<const char*>(nl) + 1;
      }
    }
    close(fd);
  }
  benchmark::DoNotOptimize(lines);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(name)));
  std::filesystem::remove(name);
}
BENCHMARK(BM_ReadAndMemchr)->Unit(benchmark::kMillisecond);

// Argument: kpsel (0 for the last k-point, so that every k-point before it is passed over).
void BM_ReadProcar(benchmark::State& state) { read_file(state, 60); }
void BM_ReadProcarQuarterFile(benchmark::State& state) { read_file(state, 15); }

BENCHMARK(BM_ReadProcar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadProcarQuarterFile)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
