#!/usr/bin/env bash
# Builds PLACEFIX and runs every test: the checks of format and includes,
# the unit and end-to-end tests of the release build, a short run of each
# fuzzer, and the unit tests again under the address and undefined behaviour
# sanitizers. Every build treats warnings in the project's code as errors.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
cd "$root"

bash "$root/scripts/install-deps.sh"
echo "== checks: format and includes"
bash scripts/check-format.sh
bash scripts/check-includes.sh

echo "== release build: unit and end-to-end tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPLACEFIX_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== fuzzers"
PLACEFIX_CMAKE_FLAGS=-DPLACEFIX_WERROR=ON bash tests/run_fuzz.sh

echo "== sanitizer build: unit tests"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DPLACEFIX_SANITIZE=ON \
  -DPLACEFIX_E2E=OFF -DPLACEFIX_BENCH=OFF -DPLACEFIX_WERROR=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize -L unit --output-on-failure -j "$jobs"
