#!/usr/bin/env bash
# Checks the C++ sources against .clang-format with clang-format 14; --fix rewrites them in
# place instead. Only C++ files are handed to the formatter: it would read Markdown as C++ and
# wreck it.
#   scripts/format-check.sh [--fix]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
formatter=clang-format-14
# Exit 77 (a skip for CTest) where the formatter is not installed, as in a package build.
command -v "$formatter" >/dev/null || { echo "$formatter is missing (scripts/packages-test.txt)"; exit 77; }

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path './build*' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
                         -print | sed 's|^\./||' | sort)
fi

if [ "${1:-}" = "--fix" ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! "$formatter" --dry-run --Werror "${files[@]}" 2>"$report"; then
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1: not formatted/p' "$report" | sort -u
  echo "run scripts/format-check.sh --fix"
  exit 1
fi
echo "${#files[@]} C++ files match .clang-format"
