#!/usr/bin/env bash
# Builds the Debian package dist/tracer-utility_<version>_<arch>.deb from a fresh Release build
# with Debian's hardening flags, its dependencies computed from the programs by dpkg-shlibdeps,
# and checks it with lintian when lintian is installed.
# Usage: scripts/package-debian.sh [build-dir]   (default build-deb)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-deb}"
scripts/setup-debian.sh
for tool in dpkg-shlibdeps dpkg-buildflags fakeroot; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (Debian package dpkg-dev / fakeroot)" >&2; exit 1; }
done

export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B "$build" \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr \
  -DTRACER_BUILD_TESTS=OFF -DTRACER_BUILD_BENCH=OFF "${launcher[@]}" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)" --target tracer-utility tracer-demo tracer-cli tracer_packaging_files

rm -rf "$build/_CPack_Packages"
(cd "$build" && fakeroot cpack -G DEB)
mkdir -p dist
version="$(dpkg-deb -f "$build"/tracer-utility_*.deb Version)"
arch="$(dpkg-deb -f "$build"/tracer-utility_*.deb Architecture)"
package="dist/tracer-utility_${version}_${arch}.deb"
mv "$build"/tracer-utility_*.deb "$package"
echo "Built $package"
dpkg-deb --info "$package" | sed -n '/Package:/,$p'

if command -v lintian >/dev/null; then
  echo "lintian:"
  lintian --info "$package" || { echo "lintian found errors" >&2; exit 1; }
fi
