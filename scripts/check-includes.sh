#!/usr/bin/env bash
# Fails when a folder includes a header of a folder it must not use. What
# each folder may use is read from CMakeLists.txt: the placefix_library
# lines (a library folder uses the folders after USES and everything they
# use), PLACEFIX_E2E_USES for tests/ and PLACEFIX_BENCH_USES for bench/.
# Tests and fuzz targets of a folder may use the test kit as well, and the
# scripted terminal when their folder builds on the console.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

declare -A uses=()  # folder -> the folders it names directly
folders=()
while read -r line; do
  line="${line#placefix_library(}"
  line="${line%)}"
  folder="${line%% *}"
  direct=""
  [[ "$line" == *" USES "* ]] && direct="${line#* USES }"
  folders+=("$folder")
  uses[$folder]="$direct"
done < <(grep -E '^placefix_library\(' CMakeLists.txt)
uses[tests]="$(sed -n 's/^set(PLACEFIX_E2E_USES \(.*\))$/\1/p' CMakeLists.txt)"
uses[bench]="$(sed -n 's/^set(PLACEFIX_BENCH_USES \(.*\))$/\1/p' CMakeLists.txt)"
folders+=(tests bench)

# Every folder that `folder` builds on, directly or not.
below() {
  local folder="$1" used
  for used in ${uses[$folder]:-}; do
    echo "$used"
    below "$used"
  done
}

status=0
for folder in "${folders[@]}"; do
  allowed=" $folder $(below "$folder" | sort -u | tr '\n' ' ')"
  test_allowed="$allowed testkit"
  [[ "$allowed" == *" console "* ]] && test_allowed="$test_allowed testkit/terminal"
  for file in "$folder"/*.cc "$folder"/*.h; do
    [ -e "$file" ] || continue
    permitted="$allowed"
    [[ "$file" =~ _(test|fuzzer)\.cc$ ]] && permitted="$test_allowed"
    while IFS= read -r header; do
      included="$(dirname "$header")"
      [ "$included" = "." ] && included="$folder"
      if [[ " $permitted " != *" $included "* ]]; then
        echo "$file includes \"$header\": $folder does not use $included" >&2
        status=1
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
  done
done
[ "$status" -eq 0 ] && echo "includes: every folder uses only what CMakeLists.txt says"
exit "$status"
