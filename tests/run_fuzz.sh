#!/ usr / bin / env bash
#Builds every fuzz target with clang in build - fuzz and runs each for a short
#fixed time.Exits non - zero when a target finds a crash, a failed check or a
#sanitizer report.FUZZ_SECONDS sets the time per target(default 20).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-20}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DPLACEFIX_FUZZ=ON -DPLACEFIX_BENCH=OFF -DPLACEFIX_E2E=OFF >/dev/null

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
status=0
for target in "${targets[@]}"; do
  echo "== $target for ${seconds}s"
  mkdir -p "$work/$target"
  # Inputs long enough for lines past the 64-character masks and for many
  # reads; a crashing input is kept in build-fuzz to run again.
  if ! "$build/$target" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
         -artifact_prefix="$build/$target-" "$work/$target" >"$work/$target.log" 2>&1; then
    status=1
    tail -n 40 "$work/$target.log"
    echo "!! $target failed" >&2
  else
    grep -E '^(stat::number_of_executed_units|Done)' "$work/$target.log" || true
  fi
done
exit "$status"
