#!/usr/bin/env bash
# Builds the utility and runs its window on the simulated tracer (the demo).
set -euo pipefail
cd "$(dirname "$0")/.."
# Without a display there is nothing to show the window on: say so before building anything.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Run the demo in a virtual display instead:" >&2
  echo "  xvfb-run -a scripts/run-demo.sh" >&2
  if ! command -v xvfb-run >/dev/null; then
    echo "(xvfb-run comes with the Debian packages xvfb and xauth: sudo apt-get install xvfb xauth)" >&2
  fi
  exit 1
fi
scripts/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target tracer-demo
exec build/src/app/tracer-demo "$@"
