#!/usr/bin/env bash
# Installs the Debian packages that building and testing PLACEFIX need, when
# some are missing and this runs as root; otherwise only names what is
# missing.
set -euo pipefail
packages=(cmake make g++ clang clang-format libclang-rt-dev libncurses-dev libgtest-dev
          libbenchmark-dev tmux ncurses-term)
missing=()
for package in "${packages[@]}"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
[ "${#missing[@]}" -eq 0 ] && exit 0
if [ "$(id -u)" != 0 ]; then
  echo "Missing packages: ${missing[*]} (install them with apt-get as root)" >&2
  exit 0
fi
echo "Installing: ${missing[*]}"
apt-get update
DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
