#!/usr/bin/env bash
# Colour error of the copies of patch pictures with embedded profiles (Display P3, Adobe RGB,
# CMYK, grey) into each format, as a colour-managed viewer shows them, for one or more builds:
#   bench/colour_fidelity.sh BUILD_DIR...
# Each build's velmora_bench makes 64 x 64 copies of 128 x 128 sources; the measuring tool is
# this tree's (velmora_colour_fidelity, built in the first BUILD_DIR).
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR..." >&2; exit 2; }
top=$(cd "$(dirname "$0")/.." && pwd)
cmake --build "$1" --target velmora_colour_fidelity -j4 >/dev/null
tool=$1/bench/velmora_colour_fidelity
for build in "$@"; do
  work=$(mktemp -d)
  "$tool" make "$work"
  "$build/bench/velmora_bench" 64 64 1 "$work"/*.* >/dev/null
  echo "== $build"
  "$tool" measure "$work"
  rm -rf "$work"
done
