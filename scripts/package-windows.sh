#!/usr/bin/env bash
# Builds the Windows programs and packs them for Windows users:
# dist/tracer-utility-<version>-win64.zip with the programs, the sample Interface.ini and a
# short read-me, each text with Windows line ends.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-windows.sh
scripts/setup-debian.sh zip

version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name="tracer-utility-$version-win64"
stage="build-windows/package/$name"
rm -rf "build-windows/package"
mkdir -p "$stage" dist

# The programs: the command line, the operator window and the demo.
for program in build-windows/src/cli/tracer-cli.exe build-windows/src/win32/tracer-utility.exe \
               build-windows/src/win32/tracer-demo.exe; do
  cp "$program" "$stage/"
done
sed 's/\r*$/\r/' src/link/backends/Interface.ini.sample >"$stage/Interface.ini.sample"
sed 's/\r*$/\r/' packaging/windows/README-Windows.txt >"$stage/README-Windows.txt"

rm -f "dist/$name.zip"
(cd build-windows/package && zip -q -r -X "../../dist/$name.zip" "$name")
echo "dist/$name.zip"
unzip -l "dist/$name.zip"
