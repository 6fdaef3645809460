#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only those missing,
# so that it is quick when everything is present.
# Usage: scripts/setup-debian.sh [linux | windows | wine | zip]
#   linux (default): the Linux build, its tests and the demo
#   windows: the Windows cross build;  wine: also running its tests under Wine;  zip: packing
set -euo pipefail

cross=(cmake make g++-mingw-w64-x86-64-posix googletest libcli11-dev nlohmann-json3-dev)

case "${1:-linux}" in
  linux)
    packages=(
      g++ cmake make
      qt6-base-dev qt6-serialport-dev libgl-dev
      libgtest-dev libgmock-dev
      libcli11-dev nlohmann-json3-dev
      binutils srecord
      xvfb xauth
    )
    ;;
  windows)
    packages=("${cross[@]}")
    ;;
  wine)
    # Wine runs the Windows programs; the native compiler builds the tests that drive them.
    packages=("${cross[@]}" wine wine64 g++ libgtest-dev libgmock-dev)
    ;;
  zip)
    packages=(zip)
    ;;
  *)
    echo "usage: $0 [linux | windows | wine | zip]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
