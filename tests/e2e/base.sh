# shellcheck shell=bash
# What every end-to-end test shares, on X11 (lib.sh) and on Wayland (wayland_lib.sh); sourced,
# never run. Each test is called as
#   bash TEST.sh VELMORA DRAG_SOURCE SKIN_BMP [TEST OPTIONS...]
#
# Conventions: `bad` records a failed check and goes on, so that one run shows every broken
# case of a table; `die` ends the test at once; `finish` exits with the verdict. Every wait
# is bounded, and a process started here is stopped by its pid when the test ends.
# shellcheck disable=SC2034  # settings here are read by the tests that source this file
set -uo pipefail

if [ $# -lt 3 ]; then
  echo "usage: $0 VELMORA DRAG_SOURCE SKIN_BMP [OPTIONS...]" >&2
  exit 2
fi
VELMORA=$1
DRAG_SOURCE=$2
SKIN=$3
shift 3
E2E_ARGS=("$@")

E2E_FAILURES=0
E2E_PIDS=()
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/velmora-e2e.XXXXXX")

e2e_cleanup() {
  local pid
  # Only those still running as this shell's jobs: a number that has ended may be reused.
  for pid in "${E2E_PIDS[@]}"; do
    if jobs -pr | grep -qx "$pid"; then
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    fi
  done
  if [ "$E2E_FAILURES" -eq 0 ]; then
    rm -rf "$E2E_TMP"
  else
    echo "kept for inspection: $E2E_TMP" >&2
  fi
}
trap e2e_cleanup EXIT

die() {
  echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
  exit 1
}

bad() {
  echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

note() { echo "-- $*"; }

finish() {
  if [ "$E2E_FAILURES" -ne 0 ]; then
    echo "$E2E_FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

# poll TENTHS CMD...: true as soon as CMD succeeds, false after TENTHS tenths of a second.
poll() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

has_ended() { ! kill -0 "$1" 2>/dev/null; }

# wait_exit PID: waits up to 20 s for PID to end; sets EXIT_STATUS, or returns 1 if it runs on.
wait_exit() {
  local pid=$1
  if ! poll 200 has_ended "$pid"; then
    EXIT_STATUS=""
    return 1
  fi
  wait "$pid"
  EXIT_STATUS=$?
  return 0
}

# expect_exit CODE WHAT: the running velmora must end with CODE.
expect_exit() {
  if ! wait_exit "$VM_PID"; then
    bad "$2: velmora still runs 20 s later (expected exit code $1)"
    kill "$VM_PID" 2>/dev/null
    wait "$VM_PID" 2>/dev/null
  elif [ "$EXIT_STATUS" -ne "$1" ]; then
    bad "$2: exit code $EXIT_STATUS, expected $1"
  fi
}

# pixel IMAGE X Y: "r,g,b" of one pixel, 0-255, whatever the colour type of the file.
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -colorspace sRGB \
    -format "%[fx:round(255*r)],%[fx:round(255*g)],%[fx:round(255*b)]" info:
}

# wait_file FILE: true once FILE exists, within 30 s.
wait_file() { poll 300 test -e "$1"; }

# image_info FILE: "FORMAT WIDTHxHEIGHT" as ImageMagick reads it (BMP2 and BMP3, the header
# versions, both count as BMP).
image_info() {
  identify -format "%m %wx%h\n" "$1" 2>/dev/null | head -1 | sed "s/^BMP[23] /BMP /"
}

# expect_image FILE "FORMAT WxH" WHAT
expect_image() {
  local got
  if [ ! -e "$1" ]; then
    bad "$3: $(basename "$1") was not written"
    return
  fi
  got=$(image_info "$1")
  [ "$got" = "$2" ] || bad "$3: $(basename "$1") is '$got', expected '$2'"
}

# listing DIR: names and checksums of everything in DIR, to tell whether anything changed.
listing() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 -r md5sum); }

# make_photos DIR COUNT [NAME]: COUNT pictures DIR/NAME1.jpg ... (NAME "photo") of 5120 x 2880
# full of detail, appended to `sources`: some seconds of work, so that checks made during a
# batch of them happen while it still runs. One is made; the others are links to it.
make_photos() {
  local dir=$1 count=$2 name=${3:-photo} i
  convert -size 5120x2880 xc:gray +noise Random -quality 90 "$dir/${name}1.jpg" ||
    die "could not make the pictures"
  for ((i = 1; i <= count; i++)); do
    [ "$i" -eq 1 ] || ln "$dir/${name}1.jpg" "$dir/$name$i.jpg" || die "could not link $name$i.jpg"
    sources+=("$dir/$name$i.jpg")
  done
}
