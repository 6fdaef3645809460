#!/usr/bin/env bash
# Builds the utility and runs its window on the simulated tracer (the demo).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tracer-demo
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display found. Run the demo in a virtual display instead:"
  echo "  xvfb-run -a build/src/app/tracer-demo"
  exit 1
fi
exec build/src/app/tracer-demo "$@"
