#!/usr/bin/env bash
# JPEG chroma at quality 90, 4:2:0 against 4:4:4, on 800-pixel targets as our pipeline makes
# them: the benchmark corpus's photographs, and artwork with coloured edges (the dialog's
# screenshot, ImageMagick's built-in logo and wizard, a chart of coloured text and lines).
# Each target is the pipeline's PNG copy, so it is the bitmap before any JPEG encoding.
#   bench/decisions/jpeg_chroma_compare.sh [BUILD_DIR] [CORPUS_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build}
corpus=${2:-/tmp/velmora-corpus}
cmake --build "$build" --target velmora_bench velmora_jpeg_chroma_compare -j4 >/dev/null
"$top/bench/make_corpus.sh" "$corpus"
convert=/usr/bin/convert

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in "$corpus"/photo1.jpg "$corpus"/photo2.jpg "$corpus"/photo3.jpg "$corpus"/portrait.jpg; do
  cp "$f" "$work/$(basename "${f%.*}").png"  # a JPEG named .png: the copy is the lossless target
done
cp "$top/docs/dialog.png" "$work/screenshot.png"
$convert logo: "$work/logo.png"
$convert wizard: "$work/wizard.png"
$convert -size 1600x1200 xc:white -stroke none -font DejaVu-Sans -pointsize 64 \
  -fill '#d00000' -annotate +80+140 'Quarterly sales' -fill '#0030c0' -annotate +80+260 'North' \
  -fill '#008000' -annotate +600+260 'South' -fill '#c000c0' -annotate +1100+260 'East' \
  -stroke '#e00000' -strokewidth 6 -fill none -draw 'polyline 80,1100 400,700 700,900 1000,500 1500,600' \
  -stroke '#0050ff' -draw 'polyline 80,1000 400,950 700,600 1000,800 1500,350' \
  -stroke none -fill '#ffcc00' -draw 'rectangle 1200,900 1500,1100' \
  -fill '#00b0b0' -draw 'circle 300,450 380,450' "$work/chart.png"
"$build/bench/velmora_bench" 800 800 1 "$work"/*.png
for f in "$work"/*_resized.png; do
  name=$(basename "${f%_resized.png}")
  $convert "$f" -depth 8 "$work/$name.ppm"
done
taskset -c 0 "$build/bench/decisions/velmora_jpeg_chroma_compare" "$work"/*.ppm
