#!/usr/bin/env bash
# Times Vel Mora's drop pipeline against its peers on the same corpus, in the same run:
# every tool turns each file into an 800 x 800-bounded copy (ratio kept), JPEG at quality 90
# where the tool is told. Prints seconds per corpus (hyperfine's mean) and the ratio to us.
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
files=$(cd "$work" && ls *.jpg | grep -v _resized | sed "s|^|$work/|" | tr '\n' ' ')
out="$work/out"; mkdir -p "$out"

# Debian's python3 by its path: Pillow is its package, not another interpreter's.
cat > "$work/pillow.py" <<'PY'
import sys
from PIL import Image
for path in sys.argv[1:]:
    with Image.open(path) as im:
        im.thumbnail((800, 800), Image.BICUBIC)
        im.convert("RGB").save(path.rsplit(".", 1)[0] + "_pil.jpg", quality=90)
PY

hyperfine --style basic --warmup 1 --runs 5 --export-json "$work/times.json" \
  -n velmora "$build/bench/velmora_bench 800 800 1 $files" \
  -n vipsthumbnail "vipsthumbnail --size 800x800 -o %s_vips.jpg[Q=90] $files" \
  -n imagemagick "for f in $files; do convert \"\$f\" -filter Catrom -resize 800x800 -quality 90 \"\${f%.jpg}_im.jpg\"; done" \
  -n graphicsmagick "for f in $files; do gm convert \"\$f\" -filter Catrom -resize 800x800 -quality 90 \"\${f%.jpg}_gm.jpg\"; done" \
  -n pillow "/usr/bin/python3 $work/pillow.py $files" >/dev/null

/usr/bin/python3 - "$work/times.json" <<'PY'
import json, sys
runs = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
ours = runs["velmora"]
print(f"{'tool':16} {'seconds':>8} {'vs velmora':>11}")
for name, t in runs.items():
    print(f"{name:16} {t:8.3f} {t / ours:10.2f}x")
PY
