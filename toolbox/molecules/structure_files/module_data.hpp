// Shared module data: a coordinate store for up to 70000 atoms, and the timing data of the
// analyses (dates, month names, accumulated seconds and clock ticks).
#pragma once

#include <cstdint>
#include <string>

#include "platform/array.hpp"

namespace variables_xyz {

inline constexpr int max_atoms = 70000;

extern int nat;
extern platform::Array<double> x;  // x(1..70000), Angstrom
extern platform::Array<double> y;
extern platform::Array<double> z;
extern platform::Array<std::string> tsymbat;  // element symbols, 4 characters each

}  // namespace variables_xyz

namespace variables_time {

extern platform::Array<std::string> month;  // "January  " .. "December ", 9 characters each
extern std::string date;                    // 8 characters
extern std::string time;                    // 10 characters
extern std::string zone;                    // 5 characters
extern platform::Array<int> values;         // values(1..8)

// Accumulated seconds of the timed analyses.
extern double sect, secsh, secsc, secrmc, secpd, secmd, seclj, secgsc, secglj, secggfp, secggfc, secgfp, secgfc,
    secgf, seccs, seccg, secbh;

// Accumulated clock ticks of the same analyses; the core/surface analysis adds to dnpfcs.
extern std::int64_t dnpft, dnpfsh, dnpfsc, dnpfrmc, dnpfpd, dnpfmd, dnpflj, dnpfgsc, dnpfglj, dnpfggfp, dnpfggfc,
    dnpfgfp, dnpfgfc, dnpfgf, dnpfcs, dnpfcg, dnpfbh;

}  // namespace variables_time
