#!/usr/bin/env bash
# debian-mirror.sh: the Debian mirror this machine's apt uses (the first Debian archive in
# its sources, one-line or deb822 form), or deb.debian.org; MIRROR overrides it.
set -euo pipefail
if [ -n "${MIRROR-}" ]; then
  echo "$MIRROR"
  exit 0
fi
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] && sed -e 's/#.*//' "$f"
done | grep -oE 'https?://[^ ]+/debian/?( |$)' | head -1 | tr -d ' ' | grep . ||
  echo http://deb.debian.org/debian
