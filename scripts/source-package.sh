#!/usr/bin/env bash
# source-package.sh OUT_DIR: the parts of the Debian source package, from the tracked files of
# this tree as they are now (uncommitted changes included): OUT_DIR/velmora_UPSTREAM.orig.tar.gz,
# everything but debian/ (git archive), and OUT_DIR/velmora-UPSTREAM/, that tarball unpacked
# with debian/ added, which dpkg-buildpackage builds (3.0 (quilt)). Prints that folder's path.
# UPSTREAM is debian/changelog's version without its Debian revision.
set -euo pipefail
out=${1:?usage: source-package.sh OUT_DIR}
cd "$(dirname "$0")/.."
version=$(sed -n '1s/^velmora (\([^)]*\)).*/\1/p' debian/changelog)
upstream=${version%-*}
folder=velmora-$upstream
# The tree as it is now, as a commit made in a scratch object store with a scratch index, so
# that nothing of the checkout is written, whoever owns it (deb-check runs this as root); HEAD
# itself when nothing is changed, so that the same commit gives the same tarball.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
git() { command git -c safe.directory="$PWD" "$@"; }
cp "$(git rev-parse --git-path index)" "$scratch/index"
mkdir -p "$scratch/objects/info" "$scratch/objects/pack"
GIT_ALTERNATE_OBJECT_DIRECTORIES=$(cd "$(git rev-parse --git-path objects)" && pwd)
export GIT_INDEX_FILE=$scratch/index GIT_OBJECT_DIRECTORY=$scratch/objects
export GIT_ALTERNATE_OBJECT_DIRECTORIES
# (git stash create says nothing, and fails, when nothing is changed.)
tree=$(GIT_AUTHOR_NAME=source-package GIT_AUTHOR_EMAIL=source-package@invalid \
  GIT_COMMITTER_NAME=source-package GIT_COMMITTER_EMAIL=source-package@invalid \
  git stash create) || true
if [ -z "$tree" ]; then
  [ -z "$(git status --porcelain --untracked-files=no)" ] ||
    { echo "$0: git stash create made no commit of the changed tree" >&2; exit 1; }
  tree=HEAD
fi
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -rf "${out:?}/$folder"
archive() { git -c tar.umask=0022 archive --prefix="$folder/" "$@"; }
archive --format=tar.gz -o "$out/velmora_$upstream.orig.tar.gz" "$tree" -- . ':(exclude)debian'
tar -C "$out" -xzf "$out/velmora_$upstream.orig.tar.gz"
archive --format=tar "$tree" -- debian | tar -C "$out" -x
echo "$out/$folder"
