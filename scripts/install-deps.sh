#!/usr/bin/env bash
# Installs the Debian packages of the given lists that are not installed yet; without a list,
# those of scripts/packages-build.txt and scripts/packages-test.txt. A list names packages
# separated by spaces or lines; '#' starts a comment. Runs as root or through sudo; does
# nothing (and prints nothing) when everything is present.
#   scripts/install-deps.sh [LIST...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- "$here/packages-build.txt" "$here/packages-test.txt"
mapfile -t wanted < <(sed -e 's/#.*//' "$@" | tr ' ' '\n' | sed '/^$/d' | sort -u)
[ ${#wanted[@]} -gt 0 ] || exit 0
mapfile -t present < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${wanted[@]}" \
  2>/dev/null | sed -n 's/^ii  *//p' | sed 's/:.*//')
mapfile -t missing < <(comm -23 <(printf '%s\n' "${wanted[@]}") <(printf '%s\n' "${present[@]}" | sort -u))
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
