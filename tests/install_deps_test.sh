#!/usr/bin/env bash
# Runs scripts/install-deps.sh with stand-ins for id, dpkg-query, sudo and
# apt-get on a PATH of their own: what it installs for each package set, how
# it gets root (as root, through sudo, or not at all) and when it stops.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/placefix-install-deps.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failures=0

# stand-in <name> <body>: a command on the test PATH.
stand_in() {
  printf '#!%s\n%s\n' "$BASH" "$2" >"$work/bin/$1"
  chmod +x "$work/bin/$1"
}

# A PATH with `id -u` printing $FAKE_UID (`id -un`: ann), dpkg-query knowing
# only the packages in $FAKE_INSTALLED, apt-get logging its arguments (and
# failing when $FAKE_APT_FAILS is set), and sudo only when asked for, refusing
# like sudo when $FAKE_SUDO_REFUSES is set.
make_path() {
  rm -rf "$work/bin" && mkdir "$work/bin"
  ln -s "$(command -v env)" "$work/bin/env"
  stand_in id 'case "$1" in -u) echo "$FAKE_UID" ;; -un) echo ann ;; *) exit 1 ;; esac'
  stand_in dpkg-query 'for p in $FAKE_INSTALLED; do [ "$p" = "${!#}" ] && { printf installed; exit 0; }; done
exit 1'
  stand_in apt-get 'echo "apt-get $* DEBIAN_FRONTEND=${DEBIAN_FRONTEND:-}" >>"$LOG"; [ -z "${FAKE_APT_FAILS:-}" ]'
  if [ "$1" = with-sudo ]; then
    stand_in sudo 'echo sudo >>"$LOG"
[ -z "${FAKE_SUDO_REFUSES:-}" ] || { echo "ann is not in the sudoers file." >&2; exit 1; }
[ "$1" = -v ] || exec "$@"'
  fi
}

# check <what> <expected> <actual>
check() {
  if [ "$2" != "$3" ]; then
    printf 'FAILED: %s\n  expected: %s\n  actual:   %s\n' "$1" "$2" "$3" >&2
    failures=$((failures + 1))
  fi
}

# run <uid> <installed packages> <argument...>: runs the script; its status,
# standard output, standard error and the log of sudo and apt-get are left in
# $status, $out, $err and $log.
run() {
  local uid="$1" installed="$2"
  shift 2
  : >"$work/log"
  status=0
  env -i PATH="$work/bin" LOG="$work/log" FAKE_UID="$uid" FAKE_INSTALLED="$installed" \
    FAKE_APT_FAILS="${FAKE_APT_FAILS:-}" FAKE_SUDO_REFUSES="${FAKE_SUDO_REFUSES:-}" "$BASH" "$root/scripts/install-deps.sh" "$@" \
    >"$work/out" 2>"$work/err" || status=$?
  out="$(cat "$work/out")" err="$(cat "$work/err")" log="$(cat "$work/log")"
}

program="cmake make g++ libncurses-dev"
tests="clang clang-format libclang-rt-dev libgtest-dev libbenchmark-dev tmux ncurses-term groff-base dpkg-dev file lintian"
update="apt-get update DEBIAN_FRONTEND="
install="apt-get install -y --no-install-recommends"

make_path without-sudo
run 0 "make" program
check "root, program set: status" 0 "$status"
check "root, program set: apt-get" "$update
$install cmake g++ libncurses-dev DEBIAN_FRONTEND=noninteractive" "$log"
check "root, program set: announcement" \
  "Installing the missing Debian packages: cmake g++ libncurses-dev" "$out"

run 0 "$program" all
check "root, all: only the test packages" "$update
$install $tests DEBIAN_FRONTEND=noninteractive" "$log"

run 1000 "$program $tests"
check "nothing missing: status" 0 "$status"
check "nothing missing: no apt-get, no output" "||" "$log|$out|$err"

run 1000 "" program
check "user without sudo: status" 1 "$status"
check "user without sudo: nothing installed" "" "$log$out"
check "user without sudo: one line naming the packages" \
  "Missing Debian packages: $program; install them as root (apt-get install $program) or install sudo, then run this again." \
  "$err"

make_path with-sudo
run 1000 "" program
check "user with sudo: status" 0 "$status"
check "user with sudo: apt-get through sudo" "sudo
sudo
$update
sudo
$install $program DEBIAN_FRONTEND=noninteractive" "$log"
check "user with sudo: announcement" \
  "Installing the missing Debian packages with sudo: $program" "$out"

FAKE_SUDO_REFUSES=1 run 1000 "" program
check "user whom sudo refuses: status" 1 "$status"
check "user whom sudo refuses: nothing installed" "sudo" "$log"
check "user whom sudo refuses: sudo's refusal, then what an administrator can run" \
  "ann is not in the sudoers file.
sudo does not let ann install packages; an administrator can run: apt-get install $program (or adduser ann sudo, then log in again), then run this again." \
  "$err"

FAKE_APT_FAILS=1 run 0 "" program
check "apt-get failing: status" 1 "$status"

run 0 "" everything
check "unknown package set: status" 2 "$status"
check "unknown package set: nothing installed" "" "$log"

if [ "$failures" -ne 0 ]; then
  echo "install-deps.sh: $failures checks failed" >&2
  exit 1
fi
echo "install-deps.sh: all checks passed"
