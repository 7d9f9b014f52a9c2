#!/usr/bin/env bash
# How close our WebP copies are to libwebp's own picture: every kind made at 6000 x 4000 from a
# real photograph (plasma-workspace-wallpapers' "Next"), copied into the 800 x 800 box by
# velmora_bench, and compared (PSNR, ImageMagick) with dwebp's decode composed over white and
# resized by ImageMagick to the copy's size. The alpha picture's transparent edge must come out
# white; the animation's first frame (the photo at half size, placed at 1000, 1000) must be
# what the copy shows, not its second (black, covering the canvas).
#   bench/webp_fidelity.sh [BUILD_DIR] [WORK_DIR]     (about two minutes, most of it cwebp)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work" && cd "$work"
"$here/../scripts/install-deps.sh" "$here/packages.txt"
cmake --build "$build" --target velmora_bench -j"$(nproc)" >/dev/null
convert=/usr/bin/convert
wallpaper=/usr/share/wallpapers/Next/contents/images/5120x2880.png

[ -f photo.png ] || $convert "$wallpaper" -resize '6000x4000!' -depth 8 photo.png
[ -f lossy.webp ] || cwebp -quiet -mt -q 90 photo.png -o lossy.webp
[ -f lossless.webp ] || cwebp -quiet -mt -lossless photo.png -o lossless.webp
# Opaque at the top, fully transparent at the bottom.
[ -f alpha.png ] || $convert photo.png \( -size 6000x4000 gradient:white-black \) -alpha off \
  -compose CopyOpacity -composite alpha.png
[ -f alpha.webp ] || cwebp -quiet -mt -q 90 -alpha_q 100 alpha.png -o alpha.webp
[ -f frame1.webp ] || { $convert photo.png -resize 3000x2000 frame1.png &&
  cwebp -quiet -q 90 frame1.png -o frame1.webp; }
[ -f frame2.webp ] || { $convert -size 6000x4000 xc:black frame2.png &&
  cwebp -quiet -lossless frame2.png -o frame2.webp; }
[ -f animation.webp ] || webpmux -frame frame1.webp +100+1000+1000+0-b -frame frame2.webp +100 \
  -loop 0 -o animation.webp 2>/dev/null

# libwebp's picture at full size, over white; the animation's is its first frame on the canvas.
for kind in lossy lossless alpha; do
  [ -f "$kind.ref.png" ] || { dwebp -quiet "$kind.webp" -o "$kind.dec.png" &&
    $convert "$kind.dec.png" -background white -alpha remove -alpha off "$kind.ref.png"; }
done
[ -f animation.ref.png ] || { dwebp -quiet frame1.webp -o frame1.dec.png &&
  $convert -size 6000x4000 xc:white frame1.dec.png -geometry +1000+1000 -composite \
    animation.ref.png; }

printf '| kind | file | copy | copy size | PSNR vs libwebp, resized | note |\n|---|---|---|---|---|---|\n'
for kind in lossy lossless alpha animation; do
  "$build/bench/velmora_bench" 800 800 1 "$kind.webp" >/dev/null
  cp "${kind}_resized.webp" "$kind.copy.jpg"  # JPEG data, named by the source's extension
  size=$(identify -format '%wx%h' "$kind.copy.jpg")
  $convert "$kind.ref.png" -resize "$size!" "$kind.ref.small.png"
  psnr=$(compare -metric PSNR "$kind.copy.jpg" "$kind.ref.small.png" null: 2>&1 || true)
  note=""
  if [ "$kind" = alpha ]; then
    # The bottom rows are (nearly) transparent: white, whatever the photo holds there.
    note="bottom 4 rows: mean $($convert "$kind.copy.jpg" -gravity south -crop "x4+0+0" \
      -format '%[fx:round(255*mean)]' info:) of 255"
  elif [ "$kind" = animation ]; then
    $convert -size "$size" xc:black black.png
    black=$(compare -metric PSNR "$kind.copy.jpg" black.png null: 2>&1 || true)
    note="PSNR vs the second frame (black): $black"
  fi
  printf '| %s | %s KiB | %s | %s B | %s dB | %s |\n' "$kind" \
    "$(( $(stat -c %s "$kind.webp") / 1024 ))" "$size" "$(stat -c %s "$kind.copy.jpg")" "$psnr" "$note"
done
