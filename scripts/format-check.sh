#!/usr/bin/env bash
# Checks the C++ sources against .clang-format with clang-format 14; --fix rewrites them in
# place instead. Only C++ files are handed to the formatter: it would read Markdown as C++ and
# wreck it.
#   scripts/format-check.sh [--fix]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
formatter=clang-format-14
command -v "$formatter" >/dev/null || { echo "$formatter is missing (scripts/packages.txt)"; exit 2; }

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
if ! "$formatter" --dry-run --Werror "${files[@]}" 2>/tmp/format-check.$$; then
  sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1: not formatted/p' /tmp/format-check.$$ | sort -u
  rm -f /tmp/format-check.$$
  echo "run scripts/format-check.sh --fix"
  exit 1
fi
rm -f /tmp/format-check.$$
echo "${#files[@]} C++ files match .clang-format"
