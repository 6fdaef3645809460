#!/usr/bin/env bash
# Cross-builds the Windows programs and their test suites into build-windows/ with Debian's
# mingw-w64 toolchain, installing the packages it needs first (only those missing).
# Usage: scripts/build-windows.sh [extra cmake args]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh cmake make g++-mingw-w64-x86-64-posix googletest libcli11-dev nlohmann-json3-dev

build=build-windows
cmake -S . -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release \
  -DTRACER_GTEST_SOURCE=/usr/src/googletest \
  -DTRACER_BUILD_BENCH=OFF \
  "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
