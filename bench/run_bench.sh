#!/usr/bin/env bash
# Times Vel Mora's drop pipeline against its peers on the same corpus, in the same run:
# every tool turns each file into an 800 x 800-bounded copy (ratio kept) in the source's
# format: JPEG at quality 90, TIFF with LZW, where the tool is told. Three rounds (eight
# 12 MP JPEGs and a portrait one, a 3 MP PNG, a 3 MP TIFF); prints each tool's mean seconds
# (hyperfine, five runs after a warm-up) and its ratio to ours.
#   bench/run_bench.sh [BUILD_DIR] [CORPUS_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build}
corpus=${2:-/tmp/velmora-corpus}
"$top/scripts/install-deps.sh" "$here/packages.txt"
cmake --build "$build" --target velmora_bench -j"$(nproc)" >/dev/null
"$here/make_corpus.sh" "$corpus"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$corpus"/*.jpg "$work/"

# Debian's python3 by its path: Pillow is its package, not another interpreter's.
cat > "$work/pillow.py" <<'PY'
import sys
from PIL import Image
ext = sys.argv[1]
for path in sys.argv[2:]:
    with Image.open(path) as im:
        im.thumbnail((800, 800), Image.BICUBIC)
        options = {"jpg": {"quality": 90}, "tif": {"compression": "tiff_lzw"}}.get(ext, {})
        im.convert("RGB").save(path.rsplit(".", 1)[0] + "_pil." + ext, **options)
PY

# Every peer is timed on the same files in the same run; outputs stay in each source's format.
round() {  # round NAME EXT VIPS_SUFFIX FILES...
  local name=$1 ext=$2 vips=$3; shift 3
  local list="$*"
  hyperfine --style basic --warmup 1 --runs 5 --export-json "$work/$name.json" \
    -n velmora "$build/bench/velmora_bench 800 800 1 $list" \
    -n vipsthumbnail "vipsthumbnail --size 800x800 -o %s_vips.$ext$vips $list" \
    -n imagemagick "for f in $list; do convert \"\$f\" -filter Catrom -resize 800x800 -quality 90 \"\${f%.*}_im.$ext\"; done" \
    -n graphicsmagick "for f in $list; do gm convert \"\$f\" -filter Catrom -resize 800x800 -quality 90 \"\${f%.*}_gm.$ext\"; done" \
    -n pillow "/usr/bin/python3 $work/pillow.py $ext $list" >/dev/null
  report "$name" "$work/$name.json"
}
report() {
  echo "== $1"
  /usr/bin/python3 - "$2" <<'PY'
import json, sys
runs = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
ours = runs["velmora"]
print(f"{'tool':16} {'seconds':>8} {'vs velmora':>11}")
for name, t in runs.items():
    print(f"{name:16} {t:8.3f} {t / ours:10.2f}x")
PY
}

round jpeg jpg '[Q=90]' "$work"/*.jpg
cp "$corpus/big.png" "$corpus/scan.tif" "$work/"
round png png '' "$work/big.png"
round tiff tif '[compression=lzw]' "$work/scan.tif"
