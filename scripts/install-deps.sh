#!/usr/bin/env bash
# Installs the Debian packages that are missing: those of the given lists (packages separated
# by spaces or lines; '#' starts a comment; without a list scripts/packages-build.txt and
# scripts/packages-test.txt), or with --build-depends DIR what DIR/debian/control's
# Build-Depends ask for (`apt-get build-dep`, with the profiles of DEB_BUILD_PROFILES).
#   scripts/install-deps.sh [LIST...]
#   scripts/install-deps.sh --build-depends DIR
#
# Prints nothing when everything is there. Otherwise it says first how many packages it
# installs (those missing and what they need), how much it downloads and about how long that
# takes, then one line per stage of the install with its count (downloading, unpacking,
# setting up; on a terminal one line kept up to date); apt's and dpkg's own output goes to a
# log (VELMORA_DEPS_LOG, by default build/install-deps.log), whose path it prints, with apt's
# error lines, when a step fails.
# Runs as root or through sudo; without either it says what to run as root, and fails.
# Another apt or dpkg at work (unattended upgrades) is waited for, up to LOCK_WAIT seconds.
# The package lists are brought up to date first, unless this did so less than an hour ago.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lock_wait=${LOCK_WAIT:-600}
say() { echo "install-deps: $*"; }

build_depends=""
if [ "${1-}" = "--build-depends" ]; then
  build_depends=$(cd "${2:?usage: install-deps.sh --build-depends DIR}" && pwd)
else
  [ $# -gt 0 ] || set -- "$here/packages-build.txt" "$here/packages-test.txt"
fi

# What is missing, and the command that installs it (for the message without root or sudo).
profiles=${DEB_BUILD_PROFILES-}
if [ -n "$build_depends" ]; then
  unmet=$(cd "$build_depends" && dpkg-checkbuilddeps ${profiles:+-P"${profiles// /,}"} 2>&1) &&
    exit 0
  missing=$(sed -n 's/.*Unmet build dependencies: //p' <<<"$unmet")
  [ -n "$missing" ] || { echo "$unmet" >&2; exit 1; }
  what="the build dependencies of $build_depends: $missing"
  asked=$(sed "s/([^)]*)//g" <<<"$missing" | wc -w)
  install=(apt-get build-dep -y --no-install-recommends
    ${profiles:+-o APT::Build-Profiles="${profiles// /,}"} "$build_depends/")
else
  mapfile -t wanted < <(sed -e 's/#.*//' "$@" | tr ' ' '\n' | sed '/^$/d' | sort -u)
  [ ${#wanted[@]} -gt 0 ] || exit 0
  mapfile -t present < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${wanted[@]}" \
    2>/dev/null | sed -n 's/^ii  *//p' | sed 's/:.*//')
  mapfile -t missing < <(comm -23 <(printf '%s\n' "${wanted[@]}") \
    <(printf '%s\n' "${present[@]}" | sort -u))
  [ ${#missing[@]} -eq 0 ] && exit 0
  what="${missing[*]}"
  asked=${#missing[@]}
  install=(apt-get install -y --no-install-recommends "${missing[@]}")
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  # sudo asks for the password here, on the terminal, before any output goes to the log.
  if ! command -v sudo >/dev/null || ! sudo -v; then
    say "missing: $what"
    say "this needs root: as root, run  apt-get update && ${install[*]}"
    exit 1
  fi
  as_root=(sudo)
fi

log=${VELMORA_DEPS_LOG:-$here/../build/install-deps.log}
mkdir -p "$(dirname "$log")" 2>/dev/null && : >>"$log" 2>/dev/null ||
  log=$(mktemp "${TMPDIR:-/tmp}/install-deps.XXXXXX.log")
log=$(cd "$(dirname "$log")" && pwd)/$(basename "$log")
echo "=== $(date -u '+%F %T') install-deps.sh ${build_depends:-$*}" >>"$log"

# run_apt STEP ARGS...: says STEP (unless empty), runs apt-get ARGS as root, its output in the
# log, and returns its status. While it waits for a lock that another package manager holds it
# says so, once; with TOTAL set (the packages an install brings), it reports its stages.
TOTAL=""
run_apt() {
  local step=$1 pid waited=0 status=0
  shift
  [ -z "$step" ] || say "$step"
  from=$(wc -l <"$log")
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -q \
    -o DPkg::Lock::Timeout="$lock_wait" "$@" </dev/null >>"$log" 2>&1 &
  pid=$!
  stage="" shown="" said_at=0
  while kill -0 "$pid" 2>/dev/null; do
    if [ $waited -eq 0 ] && since_from | grep -q 'Waiting for cache lock'; then
      say "waiting for another package manager: $(since_from |
        grep -m1 -o 'held by process [0-9]* ([^)]*)' || echo 'it holds the lock')"
      waited=1
    fi
    [ -z "$TOTAL" ] || progress
    sleep 1
  done
  wait "$pid" || status=$?
  [ -z "$TOTAL" ] || progress
  [ -z "$shown" ] || [ ! -t 1 ] || echo
  return $status
}

# progress: how far the install is, from apt's and dpkg's lines in the log: downloading, then
# unpacking and setting up (dpkg interleaves the two); a line when the stage starts and every
# 15 s while it moves on, or one line rewritten in place on a terminal.
progress() {
  local counts now line got unpacked set_up
  counts=$(since_from | awk '/^Get:[0-9]+ / { g++ } /^Unpacking / { u++ } /^Setting up / { s++ }
    END { print g + 0, u + 0, s + 0 }')
  read -r got unpacked set_up <<<"$counts"
  if [ "$unpacked" -gt 0 ] || [ "$set_up" -gt 0 ]; then
    line="unpacked $unpacked, set up $set_up of $TOTAL" now=install
  elif [ "$got" -gt 0 ]; then
    line="downloaded $got of $DOWNLOADS" now=download
  else
    return 0
  fi
  [ "$line" != "$shown" ] || return 0
  if [ -t 1 ]; then
    printf '\rinstall-deps: %s   ' "$line"
  elif [ "$now" != "$stage" ] || [ $(($(date +%s) - said_at)) -ge 15 ]; then
    say "$line"
    said_at=$(date +%s)
  else
    return 0
  fi
  stage=$now shown=$line
}

# plan: TOTAL, the packages the install brings (those asked for and what they need), and
# DOWNLOADS, those not in apt's cache yet, from apt's simulation; says them, what they weigh
# and about how long they take: 0.3 to 0.8 s a package as measured (716 packages in 219 s from
# a near mirror, 704 in 549 s from a far one).
plan() {
  local simulate=("${install[@]:1}") megabytes minutes
  simulate=("${simulate[@]/#-y/-s}")
  TOTAL=$(apt-get -q "${simulate[@]}" 2>/dev/null | grep -c '^Inst ' || true)
  read -r DOWNLOADS megabytes < <(apt-get -qq --print-uris "${install[@]:1}" 2>/dev/null |
    awk '{ n++; b += $3 } END { printf "%d %.1f\n", n, b / 1e6 }')
  [ "${TOTAL:-0}" -gt 0 ] || { TOTAL=""; return 0; }
  local low=$(((TOTAL * 3 / 10 + 59) / 60)) high=$(((TOTAL * 8 / 10 + 59) / 60))
  minutes="about $low to $high minutes"
  [ "$high" -gt 1 ] || minutes="under a minute"
  [ "${DOWNLOADS:-0}" -gt 0 ] && megabytes="$megabytes MB to download" ||
    megabytes="nothing to download"
  say "$TOTAL packages to install ($asked missing and what they need), $megabytes:" \
    "$minutes"
}
since_from() { tail -n +"$((from + 1))" "$log"; }
failed() {
  since_from | grep -E '^(E|W): ' | tail -5 >&2 || true
  say "failed: apt-get $1; its output is in $log" >&2
  exit 1
}

# The package lists have no lock timeout of their own: apt-get update is tried again while
# another apt holds them. Lists this script brought up to date in the last hour are taken as
# they are, unless the install fails with them.
update() {
  local step="updating the package lists" holder
  until run_apt "$step" update; do
    holder=$(since_from | grep -o 'Could not get lock /var/lib/apt/lists.*' | head -1)
    if [ -z "$holder" ] || [ $(($(date +%s) - started)) -ge "$lock_wait" ]; then
      failed update
    fi
    [ -z "$step" ] || say "waiting for another package manager:" \
      "$(grep -o 'held by process [0-9]* ([^)]*)' <<<"$holder" || echo 'it holds the lists')"
    step=""
    sleep 5
  done
  touch "$updated"
}

started=$(date +%s)
updated=$(dirname "$log")/.install-deps-lists-updated
recent=$(find "$updated" -mmin -60 2>/dev/null || true)
[ -n "$recent" ] || update
echo "=== installing $what" >>"$log"
plan
step="installing (apt's output in $log)"
if ! run_apt "$step" "${install[@]:1}"; then
  [ -n "$recent" ] || failed "${install[1]}"
  update
  plan
  run_apt "$step" "${install[@]:1}" || failed "${install[1]}"
fi
newly=$(since_from | grep -Eo '[0-9]+ newly installed' | tail -1 || true)
say "done in $(($(date +%s) - started)) s${newly:+, $newly} (log: $log)"
