#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for SECONDS each, JOBS targets at a time (default 1):
#   fuzz/run.sh SECONDS [JOBS]
# The build folder is $HESSIANPICK_FUZZ_BUILD (default: build-fuzz in this checkout), configured
# with clang and -DHESSIANPICK_FUZZ=ON and built beforehand; this script builds nothing. Each
# target starts from a scratch copy of fuzz/seeds/<target> with the dictionary
# fuzz/dict/<target>.dict, under a 10 s limit per input and a 2 GB memory limit: a crash, a
# sanitizer report, a hang or memory beyond the limit is a finding. The work folder (corpora,
# logs, artifacts) is $HESSIANPICK_FUZZ_WORK, else a new folder under ${TMPDIR:-/tmp}; it is
# named at the start and kept when something was found or $HESSIANPICK_FUZZ_KEEP is set.
# One line per target: name, seconds, inputs tried, inputs a second, corpus size, result. The
# exit status is 0 only when no target found anything.
set -uo pipefail

usage() {
  echo "usage: $0 SECONDS [JOBS]" >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
seconds=$1
jobs=${2:-1}
[[ $seconds =~ ^[1-9][0-9]*$ ]] || usage
[[ $jobs =~ ^[1-9][0-9]*$ ]] || usage

fuzz_dir=$(cd "$(dirname "$0")" && pwd)
checkout=$(dirname "$fuzz_dir")
build=${HESSIANPICK_FUZZ_BUILD:-$checkout/build-fuzz}
build=$(cd "$build" 2>/dev/null && pwd) || {
  echo "$0: no fuzz build folder '${HESSIANPICK_FUZZ_BUILD:-$checkout/build-fuzz}'" >&2
  exit 2
}
targets=()
for program in "$build"/fuzz/fuzz_*; do
  [ -f "$program" ] && [ -x "$program" ] && targets+=("$(basename "$program")")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "$0: no fuzz targets in $build/fuzz (configure with CXX=clang++-16 -DHESSIANPICK_FUZZ=ON and build)" >&2
  exit 2
fi

if [ -n "${HESSIANPICK_FUZZ_WORK:-}" ]; then
  mkdir -p "$HESSIANPICK_FUZZ_WORK" && work=$(cd "$HESSIANPICK_FUZZ_WORK" && pwd) || exit 2
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/hessianpick-fuzz-run.XXXXXX") || exit 2
fi
echo "fuzz/run.sh: ${#targets[@]} targets, $seconds s each, $jobs at a time; work folder $work"

# One target: corpus, log and artifacts in its own folders; a result file of one line.
run_target() {
  local name=$1
  local corpus=$work/corpus/$name artifacts=$work/artifacts/$name log=$work/logs/$name.log
  rm -rf "$corpus" "$artifacts"
  mkdir -p "$corpus" "$artifacts" "$work/logs"
  [ -d "$fuzz_dir/seeds/$name" ] && cp -R "$fuzz_dir/seeds/$name/." "$corpus/"
  local options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10
                 -print_final_stats=1 -close_fd_mask=1 -artifact_prefix="$artifacts/")
  [ -f "$fuzz_dir/dict/$name.dict" ] && options+=(-dict="$fuzz_dir/dict/$name.dict")
  local start end status
  start=$(date +%s)
  (cd "$work" && exec "$build/fuzz/$name" "${options[@]}" "$corpus") >"$log" 2>&1
  status=$?
  end=$(date +%s)

  local tried rate files bytes result
  tried=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  files=$(find "$corpus" -type f | wc -l)
  bytes=$(find "$corpus" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
  local found
  found=$(find "$artifacts" -type f | wc -l)
  if [ "$status" -eq 0 ] && [ "$found" -eq 0 ]; then
    result=ok
  elif grep -q 'ERROR: libFuzzer: timeout' "$log"; then
    result="HANG"
  elif grep -q 'ERROR: libFuzzer: out-of-memory' "$log"; then
    result="MEMORY"
  elif grep -q 'ERROR: LeakSanitizer' "$log"; then
    result="LEAK"
  elif grep -q 'ERROR: AddressSanitizer\|runtime error:' "$log"; then
    result="SANITIZER"
  else
    result="CRASH (status $status)"
  fi
  [ "$result" != ok ] && result="$result: $found artifact(s) in $artifacts, log $log"
  printf '%-22s %6s %12s %9s %7s %9s  %s\n' "$name" "$((end - start))" "${tried:-?}" "${rate:-?}" "$files" \
    "$bytes" "$result" >"$work/logs/$name.result"
  cat "$work/logs/$name.result"
}

printf '%-22s %6s %12s %9s %7s %9s  %s\n' target seconds inputs inputs/s corpus bytes result
running=0
for name in "${targets[@]}"; do
  while [ "$running" -ge "$jobs" ]; do
    wait -n
    running=$((running - 1))
  done
  run_target "$name" &
  running=$((running + 1))
done
wait
failed=()
for name in "${targets[@]}"; do
  grep -q ' ok$' "$work/logs/$name.result" 2>/dev/null || failed+=("$name")
done

if [ ${#failed[@]} -gt 0 ]; then
  for name in "${failed[@]}"; do
    echo
    echo "==== $name: the end of $work/logs/$name.log"
    tail -40 "$work/logs/$name.log"
  done
  echo
  echo "fuzz/run.sh: findings in ${failed[*]}; work folder kept: $work"
  exit 1
fi
if [ -n "${HESSIANPICK_FUZZ_KEEP:-}" ] || [ -n "${HESSIANPICK_FUZZ_WORK:-}" ]; then
  echo "fuzz/run.sh: no findings; work folder kept: $work"
else
  rm -rf "$work"
  echo "fuzz/run.sh: no findings"
fi
