#!/usr/bin/env bash
# Checks the Windows setup program and the zip under Wine, each scenario in a fresh Wine prefix
# of its own (build-windows/setup-test/): a silent install for the user over an older version in
# a folder given with /D, the installed command line and window keeping their files in the
# user's folders, a silent uninstall that keeps them, the zip's copy keeping every file in its
# own folder; and a silent install for all users into Program Files. Needs the setup program and
# the zip of scripts/package-windows.sh, the window probe of the Windows build, and an X display
# (scripts/test-windows.sh runs it on its own, after scripts/package-windows.sh). Usage:
#   scripts/test-windows-setup.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
scripts/setup-debian.sh wine wine64 nsis unzip

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
probe="$root/build-windows/tests/window-probe.exe"
work="$root/build-windows/setup-test"
version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
setup="$root/dist/tracer-utility-$version-win64-setup.exe"
zip="$root/dist/tracer-utility-$version-win64.zip"
product="VANTO Tracer Utility"
window="Halvorn  -  VANTO Tracer Firmware Upgrade Utility"
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\tracer-utility'
programs=(tracer-utility.exe tracer-demo.exe tracer-cli.exe)
installed_files=("${programs[@]}" tracer-utility.ico README-Windows.txt Interface.ini.sample
                 Installed.txt Uninstall.exe)
shortcuts=("$product.lnk" "$product (demo).lnk")
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

failures=0
check() {  # check WHAT COMMAND...: runs the command, says whether it held
  local what="$1"
  shift
  if "$@"; then
    echo "  ok: $what"
  else
    echo "  FAILED: $what"
    failures=$((failures + 1))
  fi
}
missing() { [ ! -e "$1" ]; }
contains() { grep -q -s -F -- "$2" "$1"; }
same_file() { cmp -s "$1" "$2"; }
# Runs the command until it holds, for up to 30 s.
eventually() {
  local _
  for _ in $(seq 60); do
    if "$@"; then return 0; fi
    sleep 0.5
  done
  return 1
}
# The folder holds exactly these names.
holds_exactly() {
  local folder="$1"
  shift
  [ "$(ls -A "$folder" | sort)" = "$(printf '%s\n' "$@" | sort)" ]
}

# A fresh Wine prefix for a scenario; the session of the one before ends first.
fresh_prefix() {
  if [ -n "${WINEPREFIX:-}" ]; then "$wineserver" --kill 2>/dev/null || true; fi
  export WINEPREFIX="$work/$1"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$wine" wineboot --init >/dev/null 2>&1 || true
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null 2>&1 || true
}
# The folder of this machine that a Windows path of the prefix names.
unix_path() {
  local path="${1//\\//}"
  echo "$WINEPREFIX/drive_c/${path#[Cc]:/}"
}
# A folder the Windows environment names, on this machine.
named_folder() { unix_path "$("$wine" cmd /c "echo %$1%" 2>/dev/null | tr -d '\r')"; }
registry_value() {  # registry_value ROOT NAME: the value of the uninstall entry
  "$wine" reg query "$1\\$key" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z]* *//p"
}
# Runs a program of the prefix with its output in a file; its exit status is the function's.
run() {
  local out="$1"
  shift
  "$wine" "$@" >"$out" 2>/dev/null </dev/null
}
installed() {  # installed FOLDER MENU: every file and shortcut is there
  local f
  for f in "${installed_files[@]}"; do [ -f "$1/$f" ] || return 1; done
  for f in "${shortcuts[@]}"; do [ -f "$2/$f" ] || return 1; done
}
removed() {  # removed FOLDER MENU: neither files nor shortcuts are left
  missing "$1" && missing "$2"
}
# Runs the simulated test with the command line in `folder`, from another current folder.
simulated_test_passes() {
  (cd "$work" && run "$work/cli.out" "$1/tracer-cli.exe" --simulate healthy --virtual-time test) &&
    contains "$work/cli.out" "Result: PASS"
}

echo "== For the user, over an older version, into a folder given with /D"
fresh_prefix user
appdata="$(named_folder APPDATA)"
localdata="$(named_folder LOCALAPPDATA)"
menu="$appdata/Microsoft/Windows/Start Menu/Programs/$product"
settings="$appdata/tracer-utility"
data="$localdata/tracer-utility"
# (Wine quotes an argument with spaces, and NSIS takes /D= only unquoted.)
folder="$(unix_path 'C:\Tools\Tracer')"
# The older version: the same programs under an older number.
older="$work/tracer-utility-0.9.0-win64-setup.exe"
makensis -V1 -NOCD -DVERSION=0.9.0 -DSTAGE="$root/build-windows/package/$(basename "$zip" .zip)" \
  -DOUTFILE="$older" packaging/windows/tracer-utility.nsi
check "the older version installs silently" run "$work/setup.out" "$older" /S '/D=C:\Tools\Tracer'
check "its files and Start-menu shortcuts are there" installed "$folder" "$menu"
check "it is installed for the user (the \"Apps\" entry)" \
  test "$(registry_value HKCU DisplayVersion)" = 0.9.0
check "its simulated test passes" simulated_test_passes "$folder"
mkdir -p "$settings"
printf '[Interface]\r\nPacing=sometimes\r\n' >"$settings/Interface.ini"
cp "$settings/Interface.ini" "$work/Interface.ini.changed"
cp "$data/ServiceRecord-simulated.csv" "$work/ServiceRecord.before" 2>/dev/null || true

check "the new version installs silently over it" run "$work/setup.out" "$setup" /S
check "into the older version's folder" installed "$folder" "$menu"
check "the \"Apps\" entry has the version, the publisher and the size" test \
  "$(registry_value HKCU DisplayVersion)|$(registry_value HKCU Publisher)|$(registry_value HKCU EstimatedSize | grep -c '^0x')" \
  = "$version|Halvorn|1"
check "the changed Interface.ini is kept" same_file "$settings/Interface.ini" "$work/Interface.ini.changed"
check "the service record is kept" same_file "$data/ServiceRecord-simulated.csv" "$work/ServiceRecord.before"

check "tracer-cli.exe --paths says installed" run "$work/paths.out" "$folder/tracer-cli.exe" --paths
check "  and names the user's folders" contains "$work/paths.out" \
  'ErrLog.txt: written to C:\users\'
cat "$work/paths.out"
check "the installed simulated test passes" simulated_test_passes "$folder"
check "  its record goes to %LOCALAPPDATA%\\tracer-utility" test -s "$data/ServiceRecord-simulated.csv"
check "  nothing is written beside the programs" holds_exactly "$folder" "${installed_files[@]}"

# The installed window starts and reads its settings from %APPDATA%: the invalid line of the
# Interface.ini there is noted in the error log in %LOCALAPPDATA%. With no cradle it first says
# so in a message box; once that is answered, its window shows, and is closed.
rm -f "$data/ErrLog.txt"
(cd "$work" && "$wine" "$folder/tracer-utility.exe" >/dev/null 2>&1 </dev/null) &
utility=$!
nothing="No USB Interface Found"
printf 'wait\t60\t%s\nclick\t%s\tOK\nwait\t30\t%s\nclose\t%s\ngone\t30\t%s\nquit\n' \
  "$nothing" "$nothing" "$window" "$window" "$window" |
  "$wine" "$probe" 2>/dev/null | tr -d '\r' >"$work/probe.out" || true
check "the installed window starts, and closes" test "$(tr '\n' ' ' <"$work/probe.out")" = "ok ok ok ok ok "
check "  it reads the Interface.ini in %APPDATA%" eventually contains "$data/ErrLog.txt" sometimes
"$wineserver" --kill 2>/dev/null || true  # whatever the window left running
wait "$utility" || true
check "  and writes nothing beside itself" holds_exactly "$folder" "${installed_files[@]}"

check "the uninstaller runs silently" run "$work/uninstall.out" "$folder/Uninstall.exe" /S
"$wineserver" --wait 2>/dev/null || true  # it goes on in a copy of itself
check "the programs and the shortcuts are gone" removed "$folder" "$menu"
check "the \"Apps\" entry is gone" test -z "$(registry_value HKCU DisplayName)"
check "the settings, the log and the record are kept" test -f "$settings/Interface.ini" -a \
  -f "$data/ErrLog.txt" -a -f "$data/ServiceRecord-simulated.csv"

echo "== The zip's copy"
portable="$(unix_path 'C:\Portable')"
mkdir -p "$portable"
unzip -q "$zip" -d "$portable"
portable="$portable/$(basename "$zip" .zip)"
check "its --paths says portable" run "$work/paths.out" "$portable/tracer-cli.exe" --paths
check "  keeping every file in its folder" contains "$work/paths.out" "(portable: every file in this folder)"
check "its simulated test passes" simulated_test_passes "$portable"
check "  with its record beside itself" test -s "$portable/ServiceRecord-simulated.csv"

echo "== For all users, into Program Files"
fresh_prefix all-users
check "it installs silently for all users" run "$work/setup.out" "$setup" /S /AllUsers
folder="$(named_folder ProgramFiles)/$product"
menu="$(named_folder ProgramData)/Microsoft/Windows/Start Menu/Programs/$product"
data="$(named_folder LOCALAPPDATA)/tracer-utility"
check "its files and the shortcuts of all users are there" installed "$folder" "$menu"
check "the \"Apps\" entry is the machine's" test "$(registry_value HKLM DisplayVersion)" = "$version"
check "the installed simulated test passes" simulated_test_passes "$folder"
check "  its record goes to the user's %LOCALAPPDATA%\\tracer-utility" test -s "$data/ServiceRecord-simulated.csv"
check "  nothing is written beside the programs" holds_exactly "$folder" "${installed_files[@]}"
check "the uninstaller runs silently" run "$work/uninstall.out" "$folder/Uninstall.exe" /S
"$wineserver" --wait 2>/dev/null || true
check "the programs and the shortcuts are gone" removed "$folder" "$menu"
check "the \"Apps\" entry is gone" test -z "$(registry_value HKLM DisplayName)"
"$wineserver" --kill 2>/dev/null || true

if ((failures)); then
  echo "$failures checks of the setup program failed"
  exit 1
fi
echo "The setup program and the zip: every check passed"
