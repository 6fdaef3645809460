#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, only those missing,
# so that it is quick when everything is present. Given package names, installs just those
# (when missing) instead. Usage: scripts/setup-debian.sh [package ...]
set -euo pipefail

packages=(
  g++ cmake make
  qt6-base-dev qt6-serialport-dev libgl-dev
  libgtest-dev libgmock-dev
  libcli11-dev nlohmann-json3-dev
  pkg-config libdbus-1-dev dbus-daemon
  binutils srecord
  xvfb xauth
  chromium  # the report test renders its page headless
  at-spi2-core python3-pyatspi
  postgresql libpq5
)
if (($#)); then packages=("$@"); fi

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
