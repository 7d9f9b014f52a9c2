#!/usr/bin/env bash
# Our PNG encoder against libspng's row encoder on 800-pixel targets of the benchmark corpus
# (the sizes the drop pipeline writes), plus a screenshot and a gradient for flat artwork.
# Best of seven runs each, on one core.
#   bench/decisions/png_encoder_compare.sh [BUILD_DIR] [CORPUS_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build}
corpus=${2:-/tmp/velmora-corpus}
cmake --build "$build" --target velmora_png_encoder_compare -j"$(nproc)" >/dev/null
"$top/bench/make_corpus.sh" "$corpus"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in "$corpus"/photo*.jpg "$corpus"/portrait.jpg "$corpus"/big.png; do
  name=$(basename "${f%.*}")
  convert "$f" -resize 800x800 -depth 8 "$work/$name.ppm"
done
convert "$corpus/photo1.jpg" -gravity center -crop 4000x2667+0+0 +repage -resize 800x800 \
  -depth 8 "$work/photo1_3x2.ppm"
convert "$top/docs/dialog.png" -resize 800x800 -depth 8 "$work/screenshot.ppm"
convert -size 800x600 gradient:navy-orange -depth 8 "$work/gradient.ppm"
taskset -c 0 "$build/bench/decisions/velmora_png_encoder_compare" "$work"/*.ppm
