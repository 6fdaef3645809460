#!/usr/bin/env bash
# Builds the Windows programs and packs them for Windows users, into dist/:
#   tracer-utility-<version>-win64.zip        the portable copy: the programs (without debug
#                                             sections), the Windows sample Interface.ini and
#                                             the read-me, each text with Windows line ends;
#                                             every file stays in its folder
#   tracer-utility-<version>-win64-setup.exe  the setup program (NSIS) that installs the same
#                                             programs (see packaging/windows/tracer-utility.nsi)
# Signing (optional): TRACER_SIGN_COMMAND is a command run with the path of each .exe as its last
# argument before it is packed (the three programs, the setup program and its uninstaller), for
# example TRACER_SIGN_COMMAND='osslsigncode-sign.sh'; it must sign the file in place.
# Usage: scripts/package-windows.sh [extra cmake args for the Windows build]
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
scripts/build-windows.sh "$@"
scripts/setup-debian.sh zip nsis

version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="tracer-utility-$version-win64"
package="$root/build-windows/package"
stage="$package/$name"
rm -rf "$package"
mkdir -p "$stage" dist

# The signing step, as a program of its own for makensis, which signs what it writes with it.
sign=""
if [ -n "${TRACER_SIGN_COMMAND:-}" ]; then
  sign="$package/sign"
  printf '#!/usr/bin/env bash\nset -e\n%s "$1"\n' "$TRACER_SIGN_COMMAND" >"$sign"
  chmod +x "$sign"
fi

# The programs: the command line, the operator window and the demo, without their debug
# sections and symbols (the build keeps them for debugging; a user's copy needs none).
strip_program="${TRACER_MINGW_TRIPLE:-x86_64-w64-mingw32}-strip"
for program in build-windows/src/cli/tracer-cli.exe build-windows/src/win32/tracer-utility.exe \
               build-windows/src/win32/tracer-demo.exe; do
  staged="$stage/$(basename "$program")"
  cp "$program" "$staged"
  "$strip_program" --strip-all "$staged"
  # What a user's copy must keep and must not: the resources (version, icon, manifest) in, no
  # debug section left.
  sections="$("${strip_program%-strip}-objdump" -h "$staged")"
  if grep -q '\.debug_' <<<"$sections" || ! grep -q '\.rsrc' <<<"$sections"; then
    echo "$staged: debug sections left or resources missing" >&2
    exit 1
  fi
  echo "$(basename "$program"): $(stat -c %s "$program") bytes built, $(stat -c %s "$staged") packed"
  if [ -n "$sign" ]; then "$sign" "$staged"; fi
done
sed 's/\r*$/\r/' packaging/windows/Interface.ini.sample >"$stage/Interface.ini.sample"
sed 's/\r*$/\r/' packaging/windows/README-Windows.txt >"$stage/README-Windows.txt"

rm -f "dist/$name.zip"
(cd "$package" && zip -q -r -X "$root/dist/$name.zip" "$name")
echo "dist/$name.zip"
unzip -l "dist/$name.zip"

# The setup program installs the icon besides (for the shortcuts and the "Apps" entry).
cp src/win32/resources/tracer-utility.ico "$stage/"
setup="dist/$name-setup.exe"
rm -f "$setup"
makensis -V2 -NOCD -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$root/$setup" \
  ${sign:+-DSIGN="$sign"} packaging/windows/tracer-utility.nsi
echo "$setup"
