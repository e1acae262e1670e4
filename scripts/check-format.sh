#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted as .clang-format
# says; names each such file. Run from anywhere.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if ! command -v clang-format >/dev/null; then
  echo "clang-format is missing (scripts/install-deps.sh installs it)" >&2
  exit 1
fi
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cc' '*.h')
else
  mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.cc' -o -name '*.h' \) -print)
fi
if ! clang-format --dry-run --Werror "${files[@]}"; then
  echo "!! clang-format would change the files above (clang-format -i FILE)" >&2
  exit 1
fi
echo "format: ${#files[@]} files as .clang-format says"
