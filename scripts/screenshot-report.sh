#!/usr/bin/env bash
# Renders the report of a generated three-week record of a busy site with headless Chromium into
# docs/report.png (or the file given): the record from the report benchmark's generator, the page
# from `tracer-cli report --html`, run as a portable copy beside the record.
# Usage: scripts/screenshot-report.sh [output.png] [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
output="${1:-docs/report.png}"
build="${2:-build}"
scripts/setup-debian.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tracer-cli bench_report
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/bench_report" 30000 --days 21 --keep "$work/record" >/dev/null
cp "$build/src/cli/tracer-cli" "$work/"
cp "$work/record/ServiceRecord.csv" "$work/"
"$work/tracer-cli" report --html "$work/report.html" --since 2026-06-16
mkdir -p "$(dirname "$output")"
chromium --headless --disable-gpu --no-sandbox --no-first-run --user-data-dir="$work/profile" \
  --hide-scrollbars --window-size=1280,2000 --screenshot="$(realpath -m "$output")" \
  "file://$work/report.html" 2>/dev/null
echo "Wrote $output"
