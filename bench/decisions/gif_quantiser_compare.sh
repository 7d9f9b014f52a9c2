#!/usr/bin/env bash
# libimagequant's speed and dithering for the GIF encoder, weighed on what the encoder is given:
# the exact 800-pixel targets of the benchmark's GIF photographs (our pipeline's own copies of
# lossless conversions of them), two smooth gradients (where banding shows) and GNOME's
# smoothly shaded Adwaita artwork. For each setting: time on one thread, PSNR and blurred PSNR
# over all the pixels of a set, banding, and whether an OpenMP team gives the same bytes. Then
# the peers' quantisers on the same targets, and our pipeline's own copies, scored the same way.
#   bench/decisions/gif_quantiser_compare.sh [BUILD_DIR] [CORPUS_DIR]
# About ten minutes. Needs the benchmark's packages (bench/packages.txt).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build}
corpus=${2:-/tmp/velmora-corpus}
"$top/scripts/install-deps.sh" "$top/bench/packages.txt"
cmake --build "$build" --target velmora_bench velmora_gif_quantiser_compare -j"$(nproc)" >/dev/null
"$top/bench/make_corpus.sh" "$corpus"
compare=$build/bench/decisions/velmora_gif_quantiser_compare
convert=/usr/bin/convert

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
batch=()
for f in "$corpus"/gif/*.gif "$corpus/wallpaper.gif"; do
  name=$(basename "${f%.gif}")
  $convert "$f" -strip -define png:color-type=2 "$name.png"
  [ "$name" = wallpaper ] || batch+=("$name")
done
"$build/bench/velmora_bench" 800 800 1 ./*.png
for f in *_resized.png; do $convert "$f" -strip -depth 8 "${f%_resized.png}.target.ppm"; done
# Smooth gradients: a dusk sky, and one that changes along both axes.
$convert -size 800x500 gradient:'#0b1d4a-#f2a65a' -depth 8 sky.target.ppm
$convert -size 800x500 xc: -channel R -fx '(20 + 200 * i / (w - 1)) / 255' \
  -channel G -fx '(40 + 120 * j / (h - 1)) / 255' \
  -channel B -fx '(200 - 120 * i * j / ((w - 1) * (h - 1))) / 255' +channel -depth 8 \
  plane.target.ppm
for name in adwaita-l adwaita-d; do
  $convert "/usr/share/backgrounds/gnome/$name.webp" -resize 800x800 -strip -depth 8 \
    "$name.target.ppm"
done
gradients=(sky plane)
artwork=(adwaita-l adwaita-d)

sweep() { "$compare" sweep "${@/%/.target.ppm}"; }
echo "== settings, the ${#batch[@]} photographs of the GIF batch"
sweep "${batch[@]}"
echo "== settings, the 5120 x 2880 photograph"
sweep wallpaper
echo "== settings, the smooth gradients (${gradients[*]}): banding"
sweep "${gradients[@]}"
echo "== settings, GNOME's smoothly shaded artwork (${artwork[*]})"
sweep "${artwork[@]}"

# Each peer quantises the same targets to a GIF; every copy is scored after a PPM round trip.
for name in "${batch[@]}" wallpaper "${gradients[@]}" "${artwork[@]}"; do
  target=$name.target.ppm
  /usr/bin/vips copy "$target" "${name}_vips.gif"
  $convert "$target" "${name}_im.gif"
  /usr/bin/gm convert "$target" "${name}_gm.gif"
  /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).save(sys.argv[2])' \
    "$target" "${name}_pil.gif"
done
# Our pipeline from the GIF sources themselves.
for f in "$corpus"/gif/*.gif "$corpus/wallpaper.gif"; do ln -s "$f" "src_$(basename "$f")"; done
"$build/bench/velmora_bench" 800 800 1 src_*.gif
for f in src_*_resized.gif; do
  name=${f#src_}
  mv "$f" "${name%_resized.gif}_ours.gif"
done
for f in *_*.gif; do $convert "$f" -strip -depth 8 "${f%.gif}.ppm"; done
score() {  # score TOOL NAME...: the tool's copies of NAME... against their targets
  local tool=$1 pairs=()
  shift
  for name; do pairs+=("$name.target.ppm" "${name}_$tool.ppm"); done
  "$compare" score "${pairs[@]}" | tail -n 1 | sed "s/^all */$tool /"
}
for set in batch single gradients artwork; do
  case $set in
    batch) names=("${batch[@]}") ;;
    single) names=(wallpaper) ;;
    gradients) names=("${gradients[@]}") ;;
    artwork) names=("${artwork[@]}") ;;
  esac
  echo "== copies of the $set targets: tool, PSNR, blurred PSNR, banding"
  case $set in batch | single) score ours "${names[@]}" ;; esac
  for tool in vips im gm pil; do score $tool "${names[@]}"; done
done
