#!/usr/bin/env bash
# Fails, listing what would change, when a C++ source is not as clang-format (.clang-format) lays
# it out. Fix a file with: clang-format -i <file>
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find benchmarks core dialogs host package platform tests wizard \
                         -name '*.cpp' -o -name '*.h' | sort)
fi
clang-format --dry-run --Werror "${files[@]}"
echo "clang-format: ${#files[@]} files as laid out"
