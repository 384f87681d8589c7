#!/bin/sh
# Builds and runs the gfortran side of the PROCAR benchmark, pinned to one CPU, in a scratch folder.
set -e
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gfortran -O2 -o "$work/procar_bench" "$here/procar_bench.f90"
cd "$work"
if command -v taskset >/dev/null 2>&1; then taskset -c "${CPU:-0}" ./procar_bench; else ./procar_bench; fi
