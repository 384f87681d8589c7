// The number conversions alone, and the long differential run of the exact ones against the
// plain ones.
//
//   bench_number_format --benchmark_filter=Differential
//       runs 10 million random values through both; HESSIANPICK_DIFFERENTIAL_VALUES=300000000 in
//       the environment makes it the long run (each value through one random field, and each
//       value's texts through both real readers). A difference stops the run with the value.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "../tests/platform/format_differential.hpp"
#include "platform/layout_fields.hpp"
#include "platform/number_format.hpp"

namespace {

namespace nf = platform::numfmt;

// i & 15 cycles through 0 to 15, so the values lie between about -7.5 and 1. For example, i = 1
// gives 0.5 - 0.5 = 0, and i = 3 gives 0.25 - 1.5 = -1.25.
double value_of(int i) { return 1.0 / (i + 1.0) - 0.5 * (i & 15); }

void BM_FixedExact(benchmark::State& state) {
  std::string out;
  int i = 0;
  for (auto _ : state) {
    out.clear();
    // i++ & 1023 cycles through 1024 different values, so the conversion is not timed on a single
    // constant. Width 21 with 16 decimals matches the f21.16 fields of bench_io.
    nf::put_fixed(out, value_of(i++ & 1023), 21, 16);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_FixedToChars(benchmark::State& state) {
  std::string out;
  int i = 0;
  for (auto _ : state) {
    out.clear();
    // The reference version gets the same arguments and the same values, so the two timings
    // compare directly.
    nf::reference::put_fixed(out, value_of(i++ & 1023), 21, 16);
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_FreeFormRealExact(benchmark::State& state) {
  std::string out;
  int i = 0;
  for (auto _ : state) {
    out.clear();
    nf::put_list_real8(out, value_of(i++ & 1023));
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_FreeFormRealToChars(benchmark::State& state) {
  std::string out;
  int i = 0;
  for (auto _ : state) {
    out.clear();
    nf::reference::put_list_real8(out, value_of(i++ & 1023));
    benchmark::DoNotOptimize(out.data());
  }
}

void BM_ReadDecimal(benchmark::State& state) {
  // The text has 17 significant digits, enough to name one double exactly.
  const std::string text = "-0.33333333333333331";
  double v = 0;
  for (auto _ : state) {
    platform::fields::parse_real(text, 0, false, false, v);
    benchmark::DoNotOptimize(v);
  }
}

void BM_ReadDecimalGeneral(benchmark::State& state) {
  const std::string text = "-0.33333333333333331";
  double v = 0;
  for (auto _ : state) {
    // This is the same text and arguments through the general reader, for comparison with the
    // direct one above.
    platform::fields::reference::parse_real(text, 0, false, false, v);
    benchmark::DoNotOptimize(v);
  }
}

void BM_Differential(benchmark::State& state) {
  // The default is 10 million values. Text in the environment that std::atoll cannot read gives 0,
  // and then no values are checked.
  long long count = 10000000;
  if (const char* env = std::getenv("HESSIANPICK_DIFFERENTIAL_VALUES")) count = std::atoll(env);
  for (auto _ : state) {
    // The seed is fixed, so the sequence of values repeats between runs and a difference found
    // once can be found again.
    format_differential::Values values(0x5eed);
    format_differential::Case c;
    for (long long k = 0; k < count; ++k) {
      const double v = values.next();
      format_differential::format_both(v, values, c);
      if (c.fast != c.reference) {
        // %a prints the value in hexadecimal, so the exact double that differed can be reproduced.
        std::fprintf(stderr, "%s of %a: '%s' instead of '%s'\n", c.field.c_str(), v, c.fast.c_str(),
                     c.reference.c_str());
        state.SkipWithError("the exact conversion differs from to_chars");
        // Returning right after SkipWithError leaves the timed loop at the first difference.
        return;
      }
      const std::string text = format_differential::text_of(v, values);
      // The low bits of k vary the reader's arguments. Odd k passes 0 and even k passes 3; every
      // eighth k sets the third argument; even k sets the fourth. So k = 8 gives 3, true, true,
      // and k = 5 gives 0, false, false.
      if (!format_differential::parse_agrees(text, (k & 1) ? 0 : 3, (k & 7) == 0, (k & 1) == 0)) {
        std::fprintf(stderr, "'%s' read differently\n", text.c_str());
        state.SkipWithError("the direct reading differs from the general reader");
        return;
      }
    }
  }
  // With a single iteration, the items reported equal the number of values checked.
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_FixedExact);
BENCHMARK(BM_FixedToChars);
BENCHMARK(BM_FreeFormRealExact);
BENCHMARK(BM_FreeFormRealToChars);
BENCHMARK(BM_ReadDecimal);
BENCHMARK(BM_ReadDecimalGeneral);
// One iteration, timed in seconds, because the long run can take hours.
BENCHMARK(BM_Differential)->Unit(benchmark::kSecond)->Iterations(1);
