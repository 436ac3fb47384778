#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
set -euo pipefail
packages=(cmake ninja-build ccache g++ libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libbz2-dev libpng-dev libfreetype-dev libflac-dev fonts-dejavu-core
  libssl-dev libexpat1-dev libfftw3-dev libcairo2-dev pkg-config python3
  libx11-dev libxtst-dev xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
