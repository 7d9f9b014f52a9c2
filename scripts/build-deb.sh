#!/usr/bin/env bash
# build-deb.sh OUT_DIR [JOBS]: builds the Debian package from the tracked files of this tree
# (with their uncommitted changes) copied into OUT_DIR, and runs lintian on the result.
# The .deb, .buildinfo and .changes end up in OUT_DIR.
set -euo pipefail
out=${1:?usage: build-deb.sh OUT_DIR [JOBS]}
jobs=${2:-$(nproc)}
cd "$(dirname "$0")/.."
version=$(sed -n '1s/^velmora (\([^)]*\)).*/\1/p' debian/changelog)
source_dir="$out/velmora-$version"
rm -rf "$out"
mkdir -p "$source_dir"
git ls-files -z | xargs -0 cp --parents -t "$source_dir"
(cd "$source_dir" && dpkg-buildpackage -us -uc -b -j"$jobs")
deb=$(ls "$out"/velmora_"$version"_*.deb)
echo "built $deb"
# lintian warns when run as root; it needs nothing of root's.
lint=(lintian --fail-on error "$deb")
[ "$(id -u)" -ne 0 ] || ! id nobody >/dev/null 2>&1 || lint=(runuser -u nobody -- "${lint[@]}")
"${lint[@]}"
