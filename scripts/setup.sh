#!/usr/bin/env bash
# Installs the Debian 12 packages the project builds, tests and demonstrates with.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libasio-dev libssl-dev libcurl4-openssl-dev nlohmann-json3-dev
  libgtest-dev googletest
  g++-arm-linux-gnueabihf libc6-dev-armhf-cross qemu-user
  clang libclang-rt-14-dev
  openssl curl procps binutils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
