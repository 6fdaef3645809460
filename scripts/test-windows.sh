#!/usr/bin/env bash
# Builds the Windows programs and runs their tests under Wine: the test suites of the Windows
# build, then the suite that drives the Windows build from this machine (the serial driver on COM
# ports that Wine maps to pseudo-terminals, tracer-cli.exe end to end). Installs what it needs
# first (only what is missing).
# Usage: scripts/test-windows.sh [extra cmake args for the Windows build]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
scripts/build-windows.sh "$@"
# Wine runs the Windows programs; the native compiler builds the tests that drive them.
scripts/setup-debian.sh wine wine64 g++ libgtest-dev libgmock-dev

build="$root/build-windows"
host="$build/host"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

# The build machine's side of the tests: without Qt, only what the Wine suite needs.
cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRACER_WITH_QT=OFF \
  -DTRACER_BUILD_BENCH=OFF -DTRACER_WINDOWS_BUILD="$build" >/dev/null
cmake --build "$host" -j"$(nproc)" --target test_wine

# A Wine prefix of the build's own, made once; one Wine session for all the tests, ended at the
# end (a session started and ended for each program would cost seconds each time).
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
"$wineserver" --persistent 2>/dev/null || true
# The prefix's services start now, with no test's output to hold open (started by the first
# test, they would keep its output pipe and ctest would wait on it for ever).
"$wine" wineboot >/dev/null 2>&1 || true
trap '"$wineserver" --kill 2>/dev/null || true' EXIT

(cd "$build" && ctest --output-on-failure -j"$(nproc)")
(cd "$host" && ctest --output-on-failure -R '^(CliExe|ComPort)')
