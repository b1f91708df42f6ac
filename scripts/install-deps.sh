#!/usr/bin/env bash
# Installs the Debian packages needed to build, run and test the player.
# Safe to run repeatedly: it does nothing when everything is already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libxml2-dev libgsl-dev liblua5.1-0-dev
  libboost-thread-dev libboost-chrono-dev libboost-date-time-dev libboost-system-dev
  libgtk2.0-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb xauth ccache python3 python3-numpy shellcheck
  xdotool x11-utils imagemagick locales-all
  clang libclang-rt-14-dev llvm
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
