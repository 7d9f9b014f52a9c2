#!/usr/bin/env bash
# Makes the benchmark corpus once: photo-like JPEGs (smooth plasma with noise, so the codec
# has real work), a PNG, a TIFF and a portrait JPEG.
#   bench/make_corpus.sh DIR [COUNT]
set -euo pipefail
dir=${1:?corpus folder}; count=${2:-8}
mkdir -p "$dir"
[ -f "$dir/.done-$count" ] && exit 0
for i in $(seq 1 "$count"); do
  convert -seed "$i" -size 4000x3000 plasma:fractal -attenuate 0.3 +noise Gaussian \
    -quality 92 -sampling-factor 2x2 "$dir/photo$i.jpg"
done
convert "$dir/photo1.jpg" -rotate 90 -quality 92 "$dir/portrait.jpg"
convert "$dir/photo2.jpg" -resize 50% "$dir/big.png"
convert "$dir/photo3.jpg" -resize 50% -compress lzw "$dir/scan.tif"
touch "$dir/.done-$count"
