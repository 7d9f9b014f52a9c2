#!/usr/bin/env bash
# Makes the benchmark corpus once and keeps it; a file already there is not made again, and
# each is written under a temporary name first, so an interrupted run leaves no half file.
#   bench/make_corpus.sh DIR [COUNT]
# What it holds (photo-like throughout: smooth plasma with noise, so the codecs have real work):
#   photo1..COUNT.jpg, portrait.jpg   the JPEG batch: 4000 x 3000 q92 4:2:0, one turned upright
#   batch/photo1..4.{png,tif,bmp}     the batch of every other format, from the first four photos
#   source.{jpg,png,tif,bmp,gif}      one 6000 x 4000 picture in every format: JPEG q90 4:2:0
#                                     baseline, PNG 8-bit RGB, TIFF LZW 8-bit RGB, BMP 24-bit, GIF
#   panorama.png                      20000 x 20000 8-bit RGB, the 6000 x 4000 picture mirrored
#                                     out to a stitched panorama's size
#   photo-lossy.webp, photo-lossless.webp  a real photograph at 6000 x 4000, WebP q90 and lossless
#   photo-lossy.jxl, photo-lossless.jxl    the same photograph, JPEG XL at distance 1 and lossless
#   photo.heic, photo.avif            a photograph (KDE's Volna wallpaper, 5120 x 2880) enlarged
#                                     and cut to 6000 x 4000, heif-enc at quality 80, 8-bit 4:2:0
#   gif/NAME.gif, wallpaper.gif       GIFs of real photographs (plasma-workspace-wallpapers):
#                                     the batch, ten 2560 x 1600 ones; one 5120 x 2880
set -euo pipefail
dir=${1:?corpus folder}; count=${2:-8}
mkdir -p "$dir/batch"
# Debian's ImageMagick by its path, whatever else is on PATH. Its policy caps memory at
# 256 MiB, so the 24 MP picture goes through its disk cache; vips makes the panorama, which is
# beyond that policy's 16K-pixel side.
convert=/usr/bin/convert

once() {  # once FILE MAKER ARG...: MAKER writes the file to $tmp
  local file=$1; shift
  [ -f "$file" ] && return 0
  echo "corpus: making ${file#"$dir"/}" >&2
  tmp="$(dirname "$file")/.partial-$(basename "$file")"  # same extension: tools go by it
  "$@"
  mv "$tmp" "$file"
}
photo() { $convert -seed "$1" -size 4000x3000 plasma:fractal -attenuate 0.3 +noise Gaussian \
  -quality 92 -sampling-factor 2x2 "$tmp"; }
portrait() { $convert "$1" -rotate 90 -quality 92 "$tmp"; }
to_jpg() { $convert "$1" -quality 90 -sampling-factor 2x2 -interlace none "$tmp"; }
to_png() { $convert "$1" -define png:color-type=2 -define png:bit-depth=8 "$tmp"; }
to_tif() { $convert "$1" -compress lzw "$tmp"; }
to_bmp() { $convert "$1" -type TrueColor "bmp3:$tmp"; }
to_gif() { $convert "$1" "$tmp"; }
# Mirrored, not tiled, so no row repeats within deflate's reach; adaptive filters, as image
# editors write PNG. About a minute, once.
to_heif() { heif-enc -q 80 "$1" -o "$tmp" >/dev/null; }  # the extension picks HEIC or AVIF
panorama() { vips embed "$1" "$tmp[filter=all]" 0 0 20000 20000 --extend mirror; }

for i in $(seq 1 "$count"); do once "$dir/photo$i.jpg" photo "$i"; done
once "$dir/portrait.jpg" portrait "$dir/photo1.jpg"
for i in 1 2 3 4; do
  for ext in png tif bmp; do once "$dir/batch/photo$i.$ext" "to_$ext" "$dir/photo$i.jpg"; done
done

# The 6000 x 4000 picture is drawn once and kept as PPM while the formats are made from it.
ppm=$dir/.source.ppm
for ext in jpg png tif bmp gif; do
  [ -f "$dir/source.$ext" ] && continue
  [ -f "$ppm" ] || $convert -seed 11 -size 6000x4000 plasma:fractal -attenuate 0.3 \
    +noise Gaussian -depth 8 "$ppm"
  once "$dir/source.$ext" "to_$ext" "$ppm"
done
rm -f "$ppm"
once "$dir/panorama.png" panorama "$dir/source.png"

# WebP from a real photograph (plasma-workspace-wallpapers' "Next", 5120 x 2880), stretched to
# 6000 x 4000 and encoded by cwebp: lossy at q90, and lossless.
wallpaper=/usr/share/wallpapers/Next/contents/images/5120x2880.png
to_webp() {
  [ -f "$dir/.photo.png" ] || $convert "$wallpaper" -resize '6000x4000!' -depth 8 "$dir/.photo.png"
  cwebp -quiet -mt "$@" "$dir/.photo.png" -o "$tmp"
}
once "$dir/photo-lossy.webp" to_webp -q 90
once "$dir/photo-lossless.webp" to_webp -lossless
rm -f "$dir/.photo.png"

# JPEG XL from the same photograph, by cjxl: lossy at its default distance 1, and lossless at
# effort 3 (its default effort takes minutes at this size).
to_jxl() {
  [ -f "$dir/.photo.png" ] || $convert "$wallpaper" -resize '6000x4000!' -depth 8 "$dir/.photo.png"
  cjxl "$dir/.photo.png" "$tmp" --quiet "$@"
}
once "$dir/photo-lossy.jxl" to_jxl -d 1
once "$dir/photo-lossless.jxl" to_jxl -d 0 -e 3
rm -f "$dir/.photo.png"

# HEIC and AVIF from a real photograph, as phones and browsers save them: a plasma's noise
# would make x265 and aom work unlike they do on photos.
photograph=/usr/share/wallpapers/Volna/contents/images/5120x2880.jpg
photo_png=$dir/.photo.png
for ext in heic avif; do
  [ -f "$dir/photo.$ext" ] && continue
  [ -f "$photo_png" ] || vips thumbnail "$photograph" "$photo_png" 6000 --height 4000 \
    --size both --crop centre
  once "$dir/photo.$ext" to_heif "$photo_png"
done
rm -f "$photo_png"
# JPEG 2000 from six of Plasma's photographs side by side (7680 x 3200, 24.6 MP), as
# opj_compress writes it: lossy and untiled, lossless in 1024-pixel tiles.
photos_ppm=$dir/.photos.ppm
to_jp2() {
  [ -f "$photos_ppm" ] || montage $(for name in BytheWater ColdRipple FallenLeaf Path Kite \
    ColorfulCups; do echo "/usr/share/wallpapers/$name/contents/images/2560x1600.jpg"; done) \
    -tile 3x2 -geometry +0+0 -depth 8 "$photos_ppm"
  opj_compress -threads 8 -i "$photos_ppm" -o "$tmp" "$@" >/dev/null
}
once "$dir/photo-lossy.jp2" to_jp2 -r 20
once "$dir/photo-lossless-tiled.j2k" to_jp2 -t 1024,1024
rm -f "$photos_ppm"
# GNOME's SVG wallpapers, drawn for the box as they are.
mkdir -p "$dir/svg"
for f in /usr/share/backgrounds/gnome/*.svg; do [ -f "$dir/svg/${f##*/}" ] || cp "$f" "$dir/svg/"; done

# Plasma's photographs at 2560 x 1600 (Autumn, a painting, left out) and its 5120 x 2880 beach,
# as ImageMagick writes GIFs of them: 256 colours, dithered. Noise-free pictures with smooth
# skies, where a quantiser's shortcuts show.
wallpapers=/usr/share/wallpapers
mkdir -p "$dir/gif"
for name in BytheWater ColdRipple ColorfulCups DarkestHour EveningGlow FallenLeaf Grey Kite \
  OneStandsOut Path; do
  once "$dir/gif/$name.gif" to_gif "$wallpapers/$name/contents/images/2560x1600.jpg"
done
once "$dir/wallpaper.gif" to_gif "$wallpapers/Volna/contents/images/5120x2880.jpg"
