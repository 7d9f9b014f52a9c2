#!/usr/bin/env bash
# Builds the Debian package the way a build daemon does, to show that debian/control declares
# everything the build and its tests need: in a fresh Debian 12 chroot made by debootstrap
# (--variant=buildd: the essential packages and build-essential) with nothing added but the
# declared Build-Depends (`apt-get build-dep`), built by an unprivileged user with no network,
# tests included. Then lintian checks the result.
#
#   scripts/deb-check.sh [WORK_DIR]      (default build/deb-check; `make deb-check`)
#
# Needs root (debootstrap, chroot, mounts) and debootstrap. Packages come from the Debian
# mirror this machine's apt uses; MIRROR and SUITE override it. The bare chroot is kept as
# WORK_DIR/base-SUITE.tar and unpacked anew for every build; delete it to bootstrap again.
# DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES are passed on: with `nocheck` in both the build
# installs the smaller set of packages and runs no test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "${1:-$top/build/deb-check}" && cd "${1:-$top/build/deb-check}" && pwd)
suite=${SUITE:-bookworm}

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=MIRROR,SUITE,DEB_BUILD_OPTIONS,DEB_BUILD_PROFILES "$0" "$work"
fi

# The first Debian archive in apt's sources (one-line or deb822 form).
host_mirror() {
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && sed -e 's/#.*//' "$f"
  done | grep -oE 'https?://[^ ]+/debian/?( |$)' | head -1 | tr -d ' ' || true
}
mirror=${MIRROR:-$(host_mirror)}
mirror=${mirror:-http://deb.debian.org/debian}

# Everything below runs in a mount namespace of its own: the chroot's /proc, /sys and /dev/shm
# go away with it, whatever way the script ends.
if [ -z "${VELMORA_DEB_CHECK_NAMESPACE-}" ]; then
  command -v debootstrap >/dev/null || {
    echo "$0: debootstrap is missing (packaging/packages.txt)" >&2
    exit 69
  }
  VELMORA_DEB_CHECK_NAMESPACE=1 MIRROR=$mirror unshare --mount --propagation private "$0" "$work"
  status=$?
  rm -rf "$work/chroot"
  exit $status
fi

started=$(date +%s)
elapsed() { echo "$(($(date +%s) - started)) s"; }

base=$work/base-$suite.tar
if [ ! -f "$base" ]; then
  echo "== debootstrap --variant=buildd $suite from $mirror"
  rm -rf "$work/bootstrap"
  debootstrap --variant=buildd "$suite" "$work/bootstrap" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log" >&2; exit 1; }
  tar -C "$work/bootstrap" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$work/bootstrap"
  echo "   base chroot made in $(elapsed)"
fi

root=$work/chroot
rm -rf "$root"
mkdir -p "$root"
tar -C "$root" -xf "$base"
echo "deb $mirror $suite main" >"$root/etc/apt/sources.list"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount -t sysfs -o ro sysfs "$root/sys"
mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"

# The source package as the tracked files (with their uncommitted changes) make it.
cd "$top"
version=$(sed -n '1s/^velmora (\([^)]*\)).*/\1/p' debian/changelog)
src=/build/velmora-$version
mkdir -p "$root$src"
git ls-files -z | xargs -0 cp --parents -t "$root$src"

profiles=${DEB_BUILD_PROFILES-}
echo "== apt-get build-dep${profiles:+ (profiles: $profiles)}"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 "$@"; }
in_root apt-get -qq update
in_root env DEBIAN_FRONTEND=noninteractive apt-get -y -q --no-install-recommends \
  -o APT::Build-Profiles="${profiles// /,}" build-dep "$src" >"$work/build-dep.log" 2>&1 ||
  { tail -30 "$work/build-dep.log" >&2; exit 1; }
grep -E '^[0-9]+ upgraded, [0-9]+ newly installed' "$work/build-dep.log" | sed 's/^/   /'
echo "   installed in $(elapsed)"

# As a build daemon builds: a user of its own whose home does not exist, and no network.
in_root useradd --system --home-dir /nonexistent --no-create-home builder
in_root chown -R builder: /build
builder=$(in_root id -u builder):$(in_root id -g builder)
jobs=${JOBS:-$(nproc)}
options="parallel=$jobs${DEB_BUILD_OPTIONS:+ $DEB_BUILD_OPTIONS}"
echo "== dpkg-buildpackage -us -uc -b (DEB_BUILD_OPTIONS=$options)"
built=0
unshare --net chroot --userspec="$builder" "$root" env -i \
  PATH=/usr/bin:/bin HOME=/nonexistent LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="$options" \
  DEB_BUILD_PROFILES="$profiles" sh -c "cd $src && dpkg-buildpackage -us -uc -b" \
  >"$work/build.log" 2>&1 || built=$?
grep -E 'tests passed|tests failed out of' "$work/build.log" | sed 's/^/   /' || true
if [ $built -ne 0 ]; then
  { grep -A6 -E '^CMake Error|^The following tests FAILED' "$work/build.log" | head -40
    tail -5 "$work/build.log"; } >&2
  echo "$0: the package does not build from its declared dependencies (log: $work/build.log)" >&2
  exit 1
fi

rm -f "$work"/*.deb "$work"/*.buildinfo "$work"/*.changes
cp "$root"/build/*.deb "$root"/build/*.buildinfo "$root"/build/*.changes "$work"/
echo "   built $(cd "$work" && echo ./*.deb | sed 's|\./||g') in $(elapsed)"
# lintian warns when run as root; it needs nothing of root's.
lint=(lintian --fail-on error "$work"/*.changes)
! id nobody >/dev/null 2>&1 || lint=(runuser -u nobody -- "${lint[@]}")
"${lint[@]}"
echo "   lintian: no error"
