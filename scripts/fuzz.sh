#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz and runs each for the given number of seconds on a copy of its seed corpus,
# fuzz/corpus/<target>. Any finding (crash, sanitizer report, failed check, leak, hang) fails
# the script; the input that caused it is kept in build-fuzz/findings/<target>/.
# Usage: scripts/fuzz.sh [seconds-per-target] [target ...]   (default 60 s, every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true

scripts/setup-debian.sh cmake make clang-14 libclang-rt-14-dev
build=build-fuzz
CC=clang-14 CXX=clang++-14 cmake -S . -B "$build" -DTRACER_FUZZ=ON \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"

if (($#)); then
  targets=("$@")
else
  targets=()
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
findings="$build/findings"
failed=()
printf '%-16s %8s %12s %8s %s\n' target seconds executions exec/s result
for target in "${targets[@]}"; do
  mkdir -p "$work/$target" "$findings/$target"
  cp -r "fuzz/corpus/$target/." "$work/$target/"
  log="$findings/$target/log.txt"
  result=clean
  # -timeout: one input that runs this long (in real time) is a hang.
  if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=25 \
        -artifact_prefix="$findings/$target/" -print_final_stats=1 "$work/$target" >"$log" 2>&1; then
    result="FINDING (see $log)"
    failed+=("$target")
  fi
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
  printf '%-16s %8s %12s %8s %s\n' "$target" "$seconds" "${runs:-?}" "${rate:-?}" "$result"
done

if ((${#failed[@]})); then
  for target in "${failed[@]}"; do
    echo "--- $target"
    grep -E -A30 '^(==[0-9]+==ERROR|.*check failed|.*runtime error|SUMMARY)' "$findings/$target/log.txt" | head -60
  done
  exit 1
fi
