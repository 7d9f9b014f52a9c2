#!/usr/bin/env bash
# build-deb.sh OUT_DIR [JOBS]: the source package of this tree's tracked files as they are now
# (scripts/source-package.sh) and the .deb built from it, all in OUT_DIR, then lintian over
# both (scripts/lintian-check.sh). dpkg-buildpackage's output goes to OUT_DIR/build.log; the
# terminal gets a line per step, and the log's end when the build fails.
set -euo pipefail
out=${1:?usage: build-deb.sh OUT_DIR [JOBS]}
jobs=${2:-$(nproc)}
top=$(cd "$(dirname "$0")/.." && pwd)
rm -rf "$out"
mkdir -p "$out"
out=$(cd "$out" && pwd)
started=$(date +%s)

echo "== source package: the tracked files as velmora_*.orig.tar.gz, and debian/"
src=$("$top/scripts/source-package.sh" "$out")
echo "== dpkg-buildpackage -us -uc -j$jobs${DEB_BUILD_OPTIONS:+ (DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS)} (log: $out/build.log)"
if ! (cd "$src" && dpkg-buildpackage -us -uc -j"$jobs") >"$out/build.log" 2>&1; then
  { grep -A6 -E '^CMake Error|^The following tests FAILED|error:' "$out/build.log" | head -40
    tail -5 "$out/build.log"; } >&2
  echo "build-deb.sh: dpkg-buildpackage failed; its output is in $out/build.log" >&2
  exit 1
fi
grep -E 'tests passed|tests failed out of' "$out/build.log" | sed 's/^/   /' || true
echo "   built in $(($(date +%s) - started)) s: $(cd "$out" && echo velmora_*.dsc velmora_*.deb)"
echo "== lintian"
"$top/scripts/lintian-check.sh" "$(echo "$out"/velmora_*_"$(dpkg --print-architecture)".changes)"
echo "   lintian: no error"
