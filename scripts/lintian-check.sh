#!/usr/bin/env bash
# lintian-check.sh CHANGES [LINTIAN_OPTION...]: lintian over the source and binary packages that
# a .changes file lists, failing on an error. lintian needs nothing of root's and warns when
# run as root: root has it run as nobody, on a copy of the files in a folder nobody owns (the
# build's own folder may lie where nobody cannot read, such as root's home).
set -euo pipefail
changes=${1:?usage: lintian-check.sh CHANGES [LINTIAN_OPTION...]}
shift
lint=(lintian --fail-on error "$@")
if [ "$(id -u)" -ne 0 ] || ! id nobody >/dev/null 2>&1; then
  exec "${lint[@]}" "$changes"
fi
copy=$(mktemp -d "${TMPDIR:-/tmp}/lintian.XXXXXX")
trap 'rm -rf "$copy"' EXIT
dir=$(dirname "$changes")
cp "$changes" "$copy/"
# The files the .changes lists (its Files field: checksum, size, section, priority, name).
sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$changes" |
  while read -r file; do cp "$dir/$file" "$copy/"; done
chown -R nobody "$copy"
chmod 0755 "$copy"
# From inside the copy: lintian fails when it cannot return to the folder it was started in.
cd "$copy"
runuser -u nobody -- env HOME="$copy" "${lint[@]}" "$copy/$(basename "$changes")"
