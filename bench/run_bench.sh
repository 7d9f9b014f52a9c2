#!/usr/bin/env bash
# Times Vel Mora's drop pipeline against the codecs' own floor and its peers on the same
# corpus, in the same run, and prints one table: per source, every tool's time per file and
# peak RSS, our ratio to the floor and to the best peer. Every tool turns each file into an
# 800 x 800-bounded copy (ratio kept) in the source's format: JPEG at quality 90, TIFF with LZW.
#   bench/run_bench.sh [--quick] [BUILD_DIR] [CORPUS_DIR]
# --quick: one timed round per source instead of five (three for the GIF, two for the
# panorama), to check that everything runs (about four minutes). The default run takes about
# eight; making the corpus, once, two more.
set -euo pipefail
quick=()
if [ "${1:-}" = "--quick" ]; then quick=(--quick); shift; fi
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build}
corpus=${2:-/tmp/velmora-corpus}
"$top/scripts/install-deps.sh" "$here/packages.txt"
cmake --build "$build" --target velmora_bench velmora_floor -j"$(nproc)" >/dev/null
"$here/make_corpus.sh" "$corpus"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git -C "$top" describe --always --dirty 2>/dev/null || echo unknown)
# Debian's python3 by its path: Pillow is its package, not another interpreter's.
/usr/bin/python3 "$here/measure.py" "$build/bench/velmora_bench" "$build/bench/velmora_floor" \
  "$corpus" "$work" "$work/results.json" "${quick[@]}"
/usr/bin/python3 "$here/report.py" "$work/results.json" "$commit"
