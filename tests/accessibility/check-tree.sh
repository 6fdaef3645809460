#!/usr/bin/env bash
# Starts the demo on a virtual X display with a private session bus and accessibility bus of its
# own, and reads its windows through that bus as a screen reader does (read_tree.py).
# Usage: tests/accessibility/check-tree.sh <tracer-demo>
# Needs Xvfb, dbus-run-session, at-spi2-core and python3-pyatspi (scripts/setup-debian.sh).
set -euo pipefail
demo="$(realpath "$1")"
here="$(cd "$(dirname "$0")" && pwd)"

if [ -z "${TRACER_IN_PRIVATE_BUS:-}" ]; then
  export TRACER_IN_PRIVATE_BUS=1
  exec dbus-run-session -- "$0" "$@"
fi

work="$(mktemp -d)"
pids=()
finish() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap finish EXIT

# The accessibility bus of this session.
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || launcher=/usr/lib/at-spi2-core/at-spi-bus-launcher
"$launcher" --launch-immediately &
pids+=($!)

# A display of its own, on the first free number.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(cat "$work/display")"

# The demo with its files in a home of its own, always on the bus.
mkdir -p "$work/home"
HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config" \
  QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 \
  "$demo" >"$work/demo.log" 2>&1 &
pids+=($!)

if ! /usr/bin/python3 "$here/read_tree.py"; then
  echo "--- the demo's output:"
  cat "$work/demo.log"
  exit 1
fi
