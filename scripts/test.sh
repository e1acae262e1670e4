#!/usr/bin/env bash
# Builds PLACEFIX and runs every test: the checks of format and includes,
# the set-up script's checks, the unit and end-to-end tests of the release
# build, the manual page rendered with warnings as errors and read at 80
# columns, the program built alone without the test libraries, the Debian
# package (where dpkg-deb is), a short run of each fuzzer, the unit tests
# again under the address and undefined behaviour sanitizers, a clang build
# whose thread-safety analysis holds every guarded member to its mutex, and
# the tests of the rooms with threads (the files, the DOS services, the
# conversion, the dialogue and the test kit's disk) under the thread
# sanitizer. Every build of the tests treats warnings in the project's code
# as errors. Its last line says that every step passed; any failure stops it
# before.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
cd "$root"

bash "$root/scripts/install-deps.sh" all
echo "== checks: format, includes and the set-up script"
bash scripts/check-format.sh
bash scripts/check-includes.sh
bash tests/install_deps_test.sh

echo "== release build: unit and end-to-end tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPLACEFIX_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The words of the manual page as it reads $1 columns wide, each word
# broken at a hyphen that ends a line joined again.
manual_words() {
  groff -man -Tutf8 -P-cbou -rLL="$1"n build/placefix.1 | tr -s ' \n' '\n\n' |
    awk '/[-‐]$/ { held = held $0; next } { print held $0; held = "" }'
}

echo "== manual page"
warnings="$(groff -ww -man -z build/placefix.1 2>&1)"
if [ -n "$warnings" ]; then
  echo "$warnings" >&2
  exit 1
fi
# A word hyphenated at 80 columns reads otherwise than on one long line.
if ! diff <(manual_words 80) <(manual_words 250) >&2; then
  echo "the manual page breaks the words above at 80 columns" >&2
  exit 1
fi

echo "== the program alone, without GoogleTest and Google Benchmark"
cmake -S . -B build-lean -DCMAKE_BUILD_TYPE=Release -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >/dev/null
cmake --build build-lean -j "$jobs" --target placefix >/dev/null
build-lean/placefix --version

if command -v dpkg-deb >/dev/null; then
  echo "== Debian package"
  bash scripts/check-package.sh build
fi

echo "== fuzzers"
PLACEFIX_CMAKE_FLAGS=-DPLACEFIX_WERROR=ON bash tests/run_fuzz.sh

echo "== sanitizer build: unit tests"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPLACEFIX_SANITIZE=ON \
  -DPLACEFIX_E2E=OFF -DPLACEFIX_BENCH=OFF -DPLACEFIX_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize -L unit --output-on-failure -j "$jobs"

echo "== clang build: the thread-safety analysis, warnings as errors"
CXX=clang++ cmake -S . -B build-clang -DCMAKE_BUILD_TYPE=Release -DPLACEFIX_WERROR=ON \
  -DPLACEFIX_E2E=OFF >/dev/null
cmake --build build-clang -j "$jobs"

echo "== thread sanitizer: the tests of the rooms with threads"
CXX=clang++ cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLACEFIX_TSAN=ON \
  -DPLACEFIX_E2E=OFF -DPLACEFIX_BENCH=OFF -DPLACEFIX_WERROR=ON >/dev/null
cmake --build build-tsan -j "$jobs"
for test_source in io/*_test.cc dos/*_test.cc conversion/*_test.cc dialogue/*_test.cc \
  testkit/*_test.cc; do
  echo "build-tsan/$(basename "$test_source" .cc)"
done | TSAN_OPTIONS=halt_on_error=1 xargs -P "$jobs" -I{} sh -c '{} --gtest_brief=1 || exit 255'

echo "scripts/test.sh: every step passed"
