#!/usr/bin/env bash
# Builds the Debian package the way a build daemon does, to show that debian/control declares
# everything the build and its tests need: in a fresh Debian 12 chroot made by debootstrap
# (--variant=buildd: the essential packages and build-essential) with nothing added but the
# declared Build-Depends (`apt-get build-dep`), built by an unprivileged user with no network,
# tests included, from the source package scripts/source-package.sh makes. Then lintian checks
# the source and binary packages, and the package's own test (debian/tests, through autopkgtest)
# runs on it in that chroot.
#
#   scripts/deb-check.sh [WORK_DIR]      (default build/deb-check; `make deb-check`)
#
# Needs root (debootstrap, chroot, mounts), debootstrap and autopkgtest. Packages come from the
# Debian mirror this machine's apt uses (scripts/debian-mirror.sh); MIRROR and SUITE override
# it. The bare chroot is kept as WORK_DIR/base-SUITE.tar and unpacked anew for every build;
# delete it to bootstrap again. DEB_BUILD_OPTIONS and DEB_BUILD_PROFILES are passed on: with
# `nocheck` in both the build installs the smaller set of packages and runs no test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "${1:-$top/build/deb-check}" && cd "${1:-$top/build/deb-check}" && pwd)
suite=${SUITE:-bookworm}

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=MIRROR,SUITE,DEB_BUILD_OPTIONS,DEB_BUILD_PROFILES "$0" "$work"
fi

mirror=$("$top/scripts/debian-mirror.sh")

# Everything below runs in a mount namespace of its own: the chroot's /proc, /sys and /dev/shm
# go away with it, whatever way the script ends.
if [ -z "${VELMORA_DEB_CHECK_NAMESPACE-}" ]; then
  for tool in debootstrap autopkgtest; do
    command -v $tool >/dev/null || {
      echo "$0: $tool is missing (packaging/deb-check-packages.txt)" >&2
      exit 69
    }
  done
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
src=$("$top/scripts/source-package.sh" "$root/build")
src=${src#"$root"}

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
echo "== dpkg-buildpackage -us -uc (DEB_BUILD_OPTIONS=$options)"
built=0
unshare --net chroot --userspec="$builder" "$root" env -i \
  PATH=/usr/bin:/bin HOME=/nonexistent LC_ALL=C.UTF-8 DEB_BUILD_OPTIONS="$options" \
  DEB_BUILD_PROFILES="$profiles" sh -c "cd $src && dpkg-buildpackage -us -uc" \
  >"$work/build.log" 2>&1 || built=$?
grep -E 'tests passed|tests failed out of' "$work/build.log" | sed 's/^/   /' || true
if [ $built -ne 0 ]; then
  { grep -A6 -E '^CMake Error|^The following tests FAILED' "$work/build.log" | head -40
    tail -5 "$work/build.log"; } >&2
  echo "$0: the package does not build from its declared dependencies (log: $work/build.log)" >&2
  exit 1
fi

rm -f "$work"/velmora[-_]*
for f in "$root"/build/velmora[-_]*; do [ ! -f "$f" ] || cp "$f" "$work"/; done
echo "   built $(cd "$work" && echo velmora_*.dsc velmora_*.deb) in $(elapsed)"
changes=$(echo "$work"/velmora_*_"$(dpkg --print-architecture)".changes)
"$top/scripts/lintian-check.sh" "$changes"
echo "   lintian: no error"

# The package's own test on the installed package, as a testbed would run it; the chroot's
# build dependencies are still there, which the test needs none of.
echo "== autopkgtest (debian/tests)"
umount "$root/proc" "$root/sys" "$root/dev/shm"
tested=0
rm -rf "$work/autopkgtest"
autopkgtest --output-dir "$work/autopkgtest" "$changes" -- chroot "$root" \
  >"$work/autopkgtest.log" 2>&1 || tested=$?
sed 's/^/   /' "$work/autopkgtest/summary" 2>/dev/null || true
if [ $tested -ne 0 ]; then
  echo "$0: autopkgtest failed with status $tested (log: $work/autopkgtest.log)" >&2
  exit 1
fi
