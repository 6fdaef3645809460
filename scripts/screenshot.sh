#!/usr/bin/env bash
# Renders the operator window offscreen into docs/window.png (or the file given).
# Usage: scripts/screenshot.sh [output.png] [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
output="${1:-docs/window.png}"
build="${2:-build}"
scripts/setup-debian.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target tracer-screenshot
mkdir -p "$(dirname "$output")"
QT_QPA_PLATFORM=offscreen "$build/src/app/tracer-screenshot" "$output"
