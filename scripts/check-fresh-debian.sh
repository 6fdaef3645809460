#!/usr/bin/env bash
# The fresh-machine check: makes a clean Debian 12 root with debootstrap, installs the package
# there with apt alone (apt pulls in what it depends on), and as an ordinary user runs the
# command line's test on the simulated tracer and starts the demo and the utility under Xvfb.
# Needs root (debootstrap, chroot, mounts) and takes a few minutes; it is not part of CI.
# Usage: scripts/check-fresh-debian.sh [package.deb]   (default: the newest in dist/)
# Set TRACER_FRESH_KEEP=1 to keep the root afterwards (its folder is printed).
set -euo pipefail
cd "$(dirname "$0")/.."

suite=bookworm
user=technician

if [ "$(id -u)" -ne 0 ]; then
  echo "Run as root: debootstrap, chroot and mount need it." >&2
  exit 1
fi
command -v debootstrap >/dev/null || { echo "debootstrap is missing (apt-get install debootstrap)" >&2; exit 1; }

deb="${1:-$(ls -t dist/tracer-utility_*.deb 2>/dev/null | head -n1)}"
if [ -z "$deb" ] || [ ! -f "$deb" ]; then
  echo "No package: build it with scripts/package-debian.sh or name it." >&2
  exit 1
fi

# The Debian archive this machine uses: the first source, one-line or deb822, whose suites
# include bookworm; its security archive likewise.
archive_for() {  # $1: suite
  cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
    awk -v s="$1" '$1 == "deb" { for (i = 3; i <= NF; ++i) if ($i == s) { print ($2 ~ /^\[/ ? $3 : $2); exit } }'
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk -v s="$1" 'BEGIN { RS = ""; FS = "\n" }
      { uri = ""; hit = 0
        for (i = 1; i <= NF; ++i) {
          if ($i ~ /^URIs:/) { split($i, u, /[ \t]+/); uri = u[2] }
          if ($i ~ /^Suites:/) { n = split($i, w, /[ \t]+/); for (j = 2; j <= n; ++j) if (w[j] == s) hit = 1 }
        }
        if (hit && uri != "") print uri }' "$f"
  done
}
mirror="$(archive_for "$suite" | head -n1)"
security="$(archive_for "$suite-security" | head -n1)"
if [ -z "$mirror" ]; then
  echo "No source for $suite in /etc/apt/sources.list*." >&2
  exit 1
fi

root="$(mktemp -d /var/tmp/tracer-fresh.XXXXXX)"
chmod 755 "$root"  # the ordinary user inside must reach its /
cache="/var/cache/tracer-fresh-debian"
mkdir -p "$cache"
mounted=()
cleanup() {
  # Whatever still runs inside the root ends before its file systems are unmounted.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    if [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ]; then kill "$pid" 2>/dev/null || true; fi
  done
  sleep 1
  for ((i = ${#mounted[@]} - 1; i >= 0; --i)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
  if [ "${TRACER_FRESH_KEEP:-0}" = 1 ]; then
    echo "The root is kept in $root"
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

step() { printf '\n== %s\n' "$*"; }
in_root() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
}
as_user() {
  chroot --userspec="$user:$user" "$root" /usr/bin/env -i PATH=/usr/bin:/bin LANG=C.UTF-8 \
    HOME="/home/$user" USER="$user" "$@"
}

step "Debian $suite from $mirror into $root"
debootstrap --variant=minbase --cache-dir="$cache" "$suite" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
  { tail -20 "$root.debootstrap.log"; exit 1; }
rm -f "$root.debootstrap.log"
{
  echo "deb $mirror $suite main"
  echo "deb $mirror $suite-updates main"
  if [ -n "$security" ]; then echo "deb $security $suite-security main"; fi
} >"$root/etc/apt/sources.list"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount -t tmpfs tmpfs "$root/tmp" && mounted+=("$root/tmp")
chmod 1777 "$root/tmp"

step "apt installs $(basename "$deb") and what it depends on"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root apt-get install -y -q "/tmp/$(basename "$deb")" 2>&1 |
  grep -E '^([0-9]+ upgraded|Setting up tracer-utility|E:)' | grep -v -F 'Is /dev/pts mounted' || true
in_root dpkg-query -W -f='${Package} ${Version} ${Status}\n' tracer-utility
in_root dpkg -L tracer-utility | grep -E '^/(usr/bin|lib/udev|usr/share/(applications|icons|man|metainfo))/.+\.|^/usr/bin/'

step "An ordinary user, $user"
in_root useradd --create-home --shell /bin/bash "$user"

step "$user: tracer-cli --paths"
as_user tracer-cli --paths

step "$user: tracer-cli --simulate healthy --virtual-time test"
status=0
as_user tracer-cli --simulate healthy --virtual-time test || status=$?
echo "exit status $status"
[ "$status" -eq 0 ] || { echo "FAILED: the test did not pass" >&2; exit 1; }

step "Files written"
log="$root/home/$user/.local/share/tracer-utility/ErrLog.txt"
if [ -f "$log" ]; then
  # The owner's name as the installed system knows the number, not as this machine does.
  owner="$(in_root getent passwd "$(stat -c %u "$log")" | cut -d: -f1)"
  echo "ErrLog.txt in the user's data folder: ${log#"$root"} ($(stat -c %s "$log") bytes, owner ${owner:-uid $(stat -c %u "$log")})"
  [ "$owner" = "$user" ] || { echo "FAILED: the log belongs to ${owner:-an unknown user}, not $user" >&2; exit 1; }
else
  echo "FAILED: no ErrLog.txt in ${log#"$root"}" >&2
  exit 1
fi
beside="$(find "$root" -xdev -name 'ErrLog.txt' -not -path "$root/home/$user/*")"
if [ -n "$beside" ]; then
  echo "FAILED: written outside the user's folders: $beside" >&2
  exit 1
fi
echo "nothing written beside the programs"

step "Xvfb for the windows"
in_root apt-get install -y -qq --no-install-recommends xvfb xauth x11-utils >/dev/null 2>&1

# Starts a window program under Xvfb as the user, waits for its windows and lists them.
run_window() {  # $1: program, $2: seconds to wait, rest: window names expected
  local program="$1" wait="$2"
  shift 2
  as_user xvfb-run -a -s "-screen 0 1280x800x24" sh -c "
    $program >/tmp/$program.out 2>&1 &
    program=\$!
    for i in \$(seq $wait); do
      sleep 1
      kill -0 \$program 2>/dev/null || { echo '$program ended early:'; cat /tmp/$program.out; exit 1; }
    done
    xwininfo -root -tree | grep -F -e '\"' | sed 's/^ *//' | grep -v -F -e 'has no name' | cut -c1-100
    kill \$program
    wait \$program 2>/dev/null || true
    exit 0" >"$root/tmp/$program.windows" || { cat "$root/tmp/$program.windows"; return 1; }
  cat "$root/tmp/$program.windows"
  local name
  for name in "$@"; do
    grep -q -F -e "\"$name\"" "$root/tmp/$program.windows" ||
      { echo "FAILED: no window \"$name\"" >&2; return 1; }
  done
  echo "$program: its windows are up"
}

step "$user: tracer-demo under Xvfb"
run_window tracer-demo 5 "Halvorn  -  VANTO Tracer Firmware Upgrade Utility" "Virtual cradle"

step "$user: tracer-utility under Xvfb (no cradle plugged in)"
run_window tracer-utility 5 "Halvorn  -  VANTO Tracer Firmware Upgrade Utility"

step "The fresh-machine check passed"
