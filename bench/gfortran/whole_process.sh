#!/bin/sh
# Whole processes of Hessianpick beside the floor of this machine, timed by `perf stat -r N`:
# gfortran's empty program (-O2), an empty C++ program linked as the tool is (-O2 -static), the
# tool's start-up alone (it stops at once for a missing structure file) and one whole run on a
# 1000-atom structure with 299 SELECTCAR records, the files in memory (/dev/shm).
#   sh whole_process.sh build/Hessianpick    (CPU=6 RUNS=200 by default)
set -e
tool=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cpu=${CPU:-6}
runs=${RUNS:-200}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /dev/shm/hessianpick-whole-process.XXXXXX)
trap 'rm -rf "$work"' EXIT
cd "$work"

printf 'program empty\nend program\n' > empty.f90
gfortran -O2 -o empty_fortran empty.f90
printf 'int main() {}\n' > empty.cpp
g++ -O2 -static -o empty_cpp empty.cpp

# The inputs of bench_hessianpick: a cubic box of 30 Angstrom, 800 Pt and 200 O at fractional
# positions of 16 digits, and 299 records (every seventh excluded).
awk 'BEGIN {
  print "bench box"; print "   1.0"
  print "  30.0 0.0 0.0"; print "  0.0 30.0 0.0"; print "  0.0 0.0 30.0"
  print "   Pt   O"; print "   800  200"; print "Selective dynamics"; print "Direct"
  s = 7
  for (i = 0; i < 1000; ++i) {
    line = ""
    for (k = 0; k < 3; ++k) { s = (s * 16807) % 2147483647; line = line sprintf("  %.16f", s / 2147483647) }
    print line "  T T T"
  }
}' > CONTCAR
awk 'BEGIN { for (k = 1; k <= 299; ++k) printf "%d  %s\n", 3 * k, (k % 7 == 0 ? "-1.0" : "2.5") }' > SELECTCAR

measure() {
  label=$1
  shift
  taskset -c "$cpu" perf stat -r "$runs" -e page-faults "$@" 2>perf.txt >/dev/null || true
  awk -v label="$label" '/page-faults/ { faults = $1 } /seconds time elapsed/ { ms = $1 * 1000 }
    END { printf "%-44s %7.2f ms %6s page faults\n", label, ms, faults }' perf.txt
}

uptime
measure "gfortran -O2 empty program" ./empty_fortran
measure "C++ empty program, -O2 -static" ./empty_cpp
measure "Hessianpick, start-up alone (missing file)" "$tool" -POS missing
measure "Hessianpick, 1000 atoms, 299 records" "$tool" -POS CONTCAR -V SELECTCAR
uptime
