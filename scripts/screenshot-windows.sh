#!/usr/bin/env bash
# Renders the Windows window under Wine on a virtual display into docs/window-windows.png (or
# the file given): the window on the simulated cradle after Identify Tracer, caption and border
# included.
# Usage: scripts/screenshot-windows.sh [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
output="${1:-docs/window-windows.png}"
scripts/build-windows.sh
scripts/setup-debian.sh wine wine64 xvfb xauth imagemagick

build="$root/build-windows"
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
# Without a window manager on the display, Wine draws the caption and border itself.
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1
# That session has no display: it ends before the one on the virtual display starts.
"$wineserver" -w

picture=$(mktemp --suffix=.bmp)
trap 'rm -f "$picture"' EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$wine" "$build/src/win32/tracer-win32-screenshot.exe" "Z:${picture//\//\\}" >/dev/null
mkdir -p "$(dirname "$output")"
convert "$picture" "$output"
echo "$output"
