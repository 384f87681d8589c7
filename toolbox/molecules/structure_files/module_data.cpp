/*
 * Defines the shared coordinate store and timing data with their starting contents: no atoms,
 * arrays sized for the largest structure, four-blank symbols, the twelve month names each padded
 * to nine characters, blank date, time and zone texts, and zeroed second and tick accumulators.
 * Two helpers build the text arrays during static initialisation.
 */
#include "toolbox/molecules/structure_files/module_data.hpp"

#include <array>
#include <string_view>

namespace {

// `count` texts of `length` blanks each, so every slot starts at the fixed width that readers of
// it expect.
platform::Array<std::string> blank_texts(std::string name, int count, std::size_t length) {
  platform::Array<std::string> texts(std::move(name), count);
  texts.fill(std::string(length, ' '));
  return texts;
}

// Month m (1..12) takes names[m - 1].
platform::Array<std::string> month_names() {
  constexpr std::array<std::string_view, 12> names{"January  ", "February ", "March    ", "April    ",
                                                   "May      ", "June     ", "July     ", "August   ",
                                                   "September", "October  ", "November ", "December "};
  platform::Array<std::string> month("month", 12);
  for (int m = 1; m <= 12; ++m) month(m) = names[static_cast<std::size_t>(m - 1)];
  return month;
}

}  // namespace

namespace variables_xyz {

// The number of atoms held; only the first nat entries of x, y, z and tsymbat count.
int nat = 0;
platform::Array<double> x("x", max_atoms);
platform::Array<double> y("y", max_atoms);
platform::Array<double> z("z", max_atoms);
platform::Array<std::string> tsymbat = blank_texts("tsymbat", max_atoms, 4);

}  // namespace variables_xyz

namespace variables_time {

platform::Array<std::string> month = month_names();
std::string date(8, ' ');
std::string time(10, ' ');
std::string zone(5, ' ');
platform::Array<int> values("values", 8);

double sect = 0, secsh = 0, secsc = 0, secrmc = 0, secpd = 0, secmd = 0, seclj = 0, secgsc = 0, secglj = 0,
       secggfp = 0, secggfc = 0, secgfp = 0, secgfc = 0, secgf = 0, seccs = 0, seccg = 0, secbh = 0;

std::int64_t dnpft = 0, dnpfsh = 0, dnpfsc = 0, dnpfrmc = 0, dnpfpd = 0, dnpfmd = 0, dnpflj = 0, dnpfgsc = 0,
             dnpfglj = 0, dnpfggfp = 0, dnpfggfc = 0, dnpfgfp = 0, dnpfgfc = 0, dnpfgf = 0, dnpfcs = 0, dnpfcg = 0,
             dnpfbh = 0;

}  // namespace variables_time
