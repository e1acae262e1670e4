#!/usr/bin/env bash
# Builds PLACEFIX alone (installing, when they are missing, only the Debian
# packages the program needs) and starts it in a scratch copy of the sample
# directory, so that the samples themselves are never changed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh" program
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build" --target placefix -j "$(nproc)" >/dev/null
scratch="$(mktemp -d "${TMPDIR:-/tmp}/placefix-samples.XXXXXX")"
cp -p "$root"/samples/* "$scratch"/
echo "Sample files copied to $scratch"
cd "$scratch"
status=0
"$root/build/placefix" || status=$?
echo "PLACEFIX ended with status $status; the files are in $scratch"
exit "$status"
