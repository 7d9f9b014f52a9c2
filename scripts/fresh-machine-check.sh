#!/usr/bin/env bash
# The front door on a fresh Debian 12 machine: a minimal chroot (debootstrap --variant=minbase
# with git, make and ca-certificates added) into which this repository's branch is cloned, and
# one of these cases run there, each in a chroot of its own:
#   deb-root     `make deb` as root, from a clone in root's home (mode 0700)
#   deb-sudo     `make deb` as a user who may use sudo (sudo added to the chroot)
#   run-sudo     `make run` as that user (no display in the chroot: it ends with status 2)
#   run-nosudo   `make run` as a user without sudo (not installed): it says what to run as root
#   run-locked   `make run` as the sudo user while another process holds apt's and dpkg's locks
#                for 30 s, as unattended upgrades do
#   test-root    `make test` as root: a newcomer's first run, from the packages' install on
#                (not among the default cases: the whole suite, including the desktop
#                sessions, runs in the chroot)
# Each case's terminal output is kept in WORK_DIR/CASE.out and its line count reported.
#
#   scripts/fresh-machine-check.sh [WORK_DIR [CASE...]]   (default build/fresh-machine, all cases)
#
# Needs root and debootstrap (run-locked also python3). Packages come from the Debian mirror
# this machine's apt uses (scripts/debian-mirror.sh); the downloads are kept in
# WORK_DIR/archives and the bare chroot in WORK_DIR/base-minbase.tar for the next case and run.
# The branch cloned is the current one (BRANCH overrides), as committed. JOBS is passed on.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "${1:-$top/build/fresh-machine}" && cd "${1:-$top/build/fresh-machine}" && pwd)
[ $# -gt 0 ] && shift
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(deb-root deb-sudo run-sudo run-nosudo run-locked)
branch=${BRANCH:-$(git -C "$top" rev-parse --abbrev-ref HEAD)}
jobs=${JOBS:-$(nproc)}

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=MIRROR,BRANCH,JOBS "$0" "$work" "${cases[@]}"
fi
mirror=$("$top/scripts/debian-mirror.sh")
# The chroot's mounts live in a mount namespace of their own and go away with it.
if [ -z "${VELMORA_FRESH_NAMESPACE-}" ]; then
  command -v debootstrap >/dev/null || {
    echo "$0: debootstrap is missing (packaging/deb-check-packages.txt)" >&2
    exit 69
  }
  status=0
  VELMORA_FRESH_NAMESPACE=1 MIRROR=$mirror BRANCH=$branch JOBS=$jobs \
    unshare --mount --propagation private "$0" "$work" "${cases[@]}" || status=$?
  rm -rf "$work/chroot"
  exit $status
fi

base=$work/base-minbase.tar
if [ ! -f "$base" ]; then
  echo "== debootstrap --variant=minbase --include=git,make,ca-certificates bookworm"
  rm -rf "$work/bootstrap"
  debootstrap --variant=minbase --include=git,make,ca-certificates bookworm "$work/bootstrap" \
    "$mirror" >"$work/debootstrap.log" 2>&1 || { tail -20 "$work/debootstrap.log" >&2; exit 1; }
  rm -f "$work/bootstrap"/var/cache/apt/archives/*.deb
  tar -C "$work/bootstrap" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$work/bootstrap"
fi

root=$work/chroot
mkdir -p "$work/archives/partial"
repo=$(cd "$(git -C "$top" rev-parse --git-common-dir)" && pwd)

# fresh: a new chroot with the repository at /mnt/velmora.git (read-only).
fresh() {
  for m in mnt/velmora.git var/cache/apt/archives dev/pts dev/shm sys proc; do
    ! mountpoint -q "$root/$m" 2>/dev/null || umount "$root/$m"
  done
  rm -rf "$root"
  mkdir -p "$root"
  tar -C "$root" -xf "$base"
  echo "deb $mirror bookworm main" >"$root/etc/apt/sources.list"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
  # As on an installed machine, the host's own name resolves (sudo looks it up).
  echo "127.0.1.1 $(uname -n)" >>"$root/etc/hosts"
  mount -t proc proc "$root/proc"
  mount -t sysfs -o ro sysfs "$root/sys"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  mount --bind "$work/archives" "$root/var/cache/apt/archives"
  mkdir -p "$root/mnt/velmora.git"
  mount --bind -o ro "$repo" "$root/mnt/velmora.git"
}
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }
# clone USER HOME: the branch cloned into HOME/velmora, USER's. (Cloned as root, who owns the
# repository: git refuses to read another user's.)
clone() {
  in_root git clone -q --branch "$branch" file:///mnt/velmora.git "$2/velmora"
  in_root chown -R "$1:" "$2/velmora"
}
add_user() { # add_user NAME [sudo]
  in_root useradd --create-home --shell /bin/bash "$1"
  if [ "${2-}" = sudo ]; then
    in_root apt-get -qq update
    in_root env DEBIAN_FRONTEND=noninteractive apt-get -qq install sudo >/dev/null
    echo "$1 ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$1"
  fi
  clone "$1" "/home/$1"
}
# as USER COMMAND: COMMAND in a login shell of USER in the clone, as a terminal would run it.
as() { in_root runuser -l "$1" -c "cd ~/velmora && $2"; }

# hold_locks SECONDS: apt's and dpkg's locks, held from outside as another apt would hold them.
hold_locks() {
  python3 - "$root" "$1" <<'EOF' &
import fcntl, sys, time
root, seconds = sys.argv[1], float(sys.argv[2])
files = [open(root + p, "a") for p in ("/var/lib/dpkg/lock-frontend", "/var/lib/dpkg/lock",
                                       "/var/lib/apt/lists/lock")]
for f in files:
    fcntl.lockf(f, fcntl.LOCK_EX)
time.sleep(seconds)
EOF
  sleep 1
}

failures=0
for case in "${cases[@]}"; do
  fresh
  case $case in
    deb-root) clone root /root; command="make JOBS=$jobs deb"; user=root ;;
    deb-sudo) add_user alice sudo; command="make JOBS=$jobs deb"; user=alice ;;
    run-sudo) add_user alice sudo; command="make JOBS=$jobs run"; user=alice ;;
    run-nosudo) add_user bob; command="make JOBS=$jobs run"; user=bob ;;
    run-locked) add_user alice sudo; hold_locks 30; command="make JOBS=$jobs run"; user=alice ;;
    test-root) clone root /root; command="make JOBS=$jobs test"; user=root ;;
    *) echo "$0: no case $case" >&2; exit 64 ;;
  esac
  home=/home/$user
  [ "$user" != root ] || home=/root
  echo "== $case: $command as $user, in a clone of $branch at" \
    "$(in_root git -C "$home/velmora" -c safe.directory='*' log -1 --format='%h %s' | cut -c1-60)"
  started=$(date +%s)
  status=0
  as "$user" "$command" >"$work/$case.out" 2>&1 </dev/null || status=$?
  echo "   status $status, $(wc -l <"$work/$case.out") lines, $(($(date +%s) - started)) s" \
    "(output: $work/$case.out)"
  want=0
  [ "$case" != run-nosudo ] || want=2
  if [ $status -ne $want ]; then
    tail -15 "$work/$case.out" | sed 's/^/   | /'
    failures=$((failures + 1))
  fi
  wait
done
[ $failures -eq 0 ]
