#!/usr/bin/env bash
# Builds every fuzz target with clang in build-fuzz and runs each for a short
# fixed time. Exits non-zero when a target finds a crash, a failed check or a
# sanitizer report. FUZZ_SECONDS sets the time per target (default 20).
#
# Each target keeps its corpus in build-fuzz/corpus/<target>, so that a later
# run on the same machine goes on from what earlier runs found. Every run
# also starts from seeds: the committed ones in tests/fuzz_seeds/<target>
# (cases of the test tables) and ones made here from samples/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-20}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DPLACEFIX_FUZZ=ON -DPLACEFIX_BENCH=OFF -DPLACEFIX_E2E=OFF \
  ${PLACEFIX_CMAKE_FLAGS:-} >/dev/null

targets=()
for source in "$root"/*/*_fuzzer.cc; do
  targets+=("$(basename "$source" .cc)")
done
if [ "${#targets[@]}" -eq 0 ]; then
  echo "no fuzz targets" >&2
  exit 1
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

work="$(mktemp -d "${TMPDIR:-/tmp}/placefix-fuzz-run.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# Seeds made from the sample files: whole files for the file reader (behind
# the byte that picks its read size) and the conversion run (behind the three
# that pick its settings and sizes), single lines for the line transforms.
sample_seeds() {
  local target="$1" dir="$work/samples-$1" sample n=0
  mkdir -p "$dir"
  for sample in "$root"/samples/*; do
    n=$((n + 1))
    case "$target" in
      sequential_file_fuzzer) { printf '\x10'; cat "$sample"; } >"$dir/sample-$n" ;;
      conversion_run_fuzzer)
        # Each of the four settings, with writes of 7 bytes, reads of 5
        # bytes without pieces and reads of 576 bytes with pieces of 61.
        local settings
        for settings in 18 19 1a 1b; do
          { printf "\\x$settings\\x01\\x80"; cat "$sample"; } >"$dir/sample-$n-$settings"
          { printf "\\x$settings\\xc0\\x0f"; cat "$sample"; } >"$dir/sample-$n-$settings-p"
        done
        ;;
      line_transforms_fuzzer)
        local line m=0
        while IFS= read -r line; do
          m=$((m + 1))
          printf '%s' "${line%$'\r'}" >"$dir/sample-$n-$m"
        done <"$sample"
        ;;
    esac
  done
  echo "$dir"
}

status=0
for target in "${targets[@]}"; do
  echo "== $target for ${seconds}s"
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  seeds=("$(sample_seeds "$target")")
  [ -d "$root/tests/fuzz_seeds/$target" ] && seeds+=("$root/tests/fuzz_seeds/$target")
  # New inputs go to the first directory, the kept corpus. Inputs long enough
  # for lines past the 64-character masks and for many reads; a crashing
  # input is kept in build-fuzz to run again.
  if ! "$build/$target" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
         -artifact_prefix="$build/$target-" "$corpus" "${seeds[@]}" >"$work/$target.log" 2>&1; then
    status=1
    tail -n 40 "$work/$target.log"
    echo "!! $target failed" >&2
  else
    grep -E '^(stat::number_of_executed_units|Done)|INITED' "$work/$target.log" || true
  fi
done
exit "$status"
