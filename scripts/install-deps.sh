#!/usr/bin/env bash
# Installs the Debian packages that PLACEFIX needs and that are missing:
# with "program" those that build the program, with "all" (the default) also
# those of the tests, the benchmark and the Debian package. Runs apt-get as
# root, through sudo for another user, and otherwise stops with one line
# that names the packages.
set -euo pipefail
program_packages=(cmake make g++ libncurses-dev)
# file: CPack's Debian package step reads with it which files are programs,
# for dpkg-shlibdeps.
test_packages=(clang clang-format libclang-rt-dev libgtest-dev libbenchmark-dev tmux ncurses-term
               groff-base dpkg-dev file lintian)
case "${1:-all}" in
  program) packages=("${program_packages[@]}") ;;
  all) packages=("${program_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: install-deps.sh [program|all]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status="$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)"
  [ "$status" = installed ] || missing+=("$package")
done
[ "${#missing[@]}" -eq 0 ] && exit 0

if [ "$(id -u)" = 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "Missing Debian packages: ${missing[*]}; install them as root (apt-get install ${missing[*]}) or install sudo, then run this again." >&2
  exit 1
fi
echo "Installing the missing Debian packages${as_root:+ with sudo}: ${missing[*]}"
# sudo's own refusal names neither the packages nor what an administrator
# can do about it.
if [ "${#as_root[@]}" -ne 0 ] && ! sudo -v; then
  user="$(id -un)"
  echo "sudo does not let $user install packages; an administrator can run: apt-get install ${missing[*]} (or adduser $user sudo, then log in again), then run this again." >&2
  exit 1
fi
"${as_root[@]}" apt-get update
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"
