#!/usr/bin/env bash
# libspng's PNG decode (zlib's inflate) against a chunk walk of our own that inflates IDAT with
# ISA-L, row by row, on the benchmark's PNGs, Plasma's PNG wallpapers (artwork) and screenshots:
# the project's own and those of the KDE handbooks where installed. One core, median of five.
#   bench/decisions/png_inflate_compare.sh [BUILD_DIR] [CORPUS_DIR] [PNG...]
# Its figures and the decision they led to are in platform/gdiplus/README.md.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
build=${1:-$top/build}
corpus=${2:-/tmp/velmora-corpus}
shift $(($# > 2 ? 2 : $#))
"$top/scripts/install-deps.sh" "$top/bench/packages.txt"
cmake "$build" >/dev/null  # finds libisal if it was installed just now
cmake --build "$build" --target velmora_png_inflate_compare -j"$(nproc)" >/dev/null
"$top/bench/make_corpus.sh" "$corpus"
if [ $# -eq 0 ]; then
  # Plasma ships some pictures under several names: each once.
  mapfile -t wallpapers < <(md5sum /usr/share/wallpapers/*/contents/images/*.png |
    sort -k1,1 -u | awk '{print $2}' | sort)
  mapfile -t handbooks < <(find /usr/share/doc/HTML -name '*.png' -size +50k 2>/dev/null | sort)
  set -- "$corpus"/batch/*.png "$corpus/source.png" "${wallpapers[@]}" "$top"/docs/*.png \
    "${handbooks[@]}"
fi
taskset -c 0 "$build/bench/decisions/velmora_png_inflate_compare" "$@"
