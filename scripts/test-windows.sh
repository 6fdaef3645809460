#!/usr/bin/env bash
# Builds the Windows programs and runs their tests under Wine on a virtual X display: the test
# suites of the Windows build, then the suite that drives the Windows build from this machine (the
# serial driver on COM ports that Wine maps to pseudo-terminals, tracer-cli.exe and the window
# programs end to end), then the zip and the setup program, installed and removed in fresh Wine
# prefixes. Installs what it needs first (only what is missing).
# Usage: scripts/test-windows.sh [extra cmake args for the Windows build]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
scripts/build-windows.sh "$@"
# Wine runs the Windows programs; the native compiler builds the tests that drive them.
scripts/setup-debian.sh wine wine64 g++ libgtest-dev libgmock-dev xvfb xauth

build="$root/build-windows"
host="$build/host"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

# The build machine's side of the tests: without Qt, only what the Wine suite needs.
cmake -S . -B "$host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRACER_WITH_QT=OFF \
  -DTRACER_BUILD_BENCH=OFF -DTRACER_WINDOWS_BUILD="$build" >/dev/null
cmake --build "$host" -j"$(nproc)" --target test_wine

# A virtual X display of the tests' own, on the first free display number (the server writes it
# once it listens), for every program of the Wine session below: the windows' tests and the
# session's own desktop need one.
xvfb_pid=""
stop_session() {
  "$wineserver" --kill 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
}
trap stop_session EXIT
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do
  if [ -s "$display_file" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then break; fi
  sleep 0.1
done
display="$(cat "$display_file")"
rm -f "$display_file"
if [ -z "$display" ]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$display"

# A Wine prefix of the build's own, made once; one Wine session for all the tests, ended at the
# end (a session started and ended for each program would cost seconds each time).
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "Making the Wine prefix $WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
# A session left running from before has another display: it ends, and a fresh one starts.
"$wineserver" --kill 2>/dev/null || true
"$wineserver" --wait 2>/dev/null || true
"$wineserver" --persistent 2>/dev/null || true
# Windows draw their own caption and border: a bare X server has no window manager to draw them.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 || true
# The prefix's services start now, with no test's output to hold open (started by the first
# test, they would keep its output pipe and ctest would wait on it for ever).
"$wine" wineboot >/dev/null 2>&1 || true

(cd "$build" && ctest --output-on-failure -j"$(nproc)")
(cd "$host" && ctest --output-on-failure -R '^(CliExe|ComPort|UtilityExe|DemoExe)')

# The zip and the setup program, each scenario in a fresh prefix of its own on the same display.
scripts/package-windows.sh "$@" >/dev/null
scripts/test-windows-setup.sh
