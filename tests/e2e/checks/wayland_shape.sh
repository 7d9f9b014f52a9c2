#!/usr/bin/env bash
# The main window on Wayland, on a private headless weston (pixman renderer): Wayland has no
# window shapes, so the pixels outside the window's region must still show the desktop behind
# it (compared with a screenshot taken before the window opened), and the pixels inside must
# show the skin. Called as the other end-to-end tests are (VELMORA DRAG_SOURCE SKIN_BMP); it
# uses no X display. Exits 77 (skipped) without weston.
# VELMORA_WAYLAND_SHOT=FILE keeps the screenshot with the window.
set -uo pipefail
[ $# -ge 3 ] || { echo "usage: $0 VELMORA DRAG_SOURCE SKIN_BMP" >&2; exit 2; }
# shellcheck source=tests/e2e/helpers/util.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/util.sh"
# shellcheck source=tests/e2e/helpers/skin_region.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/skin_region.sh"
velmora=$1
skin=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-weston.XXXXXX")
pids=()
trap 'stop_jobs "${pids[@]}"; rm -rf "$work"' EXIT
die() {
  echo "FAIL: $*" >&2
  echo "kept for inspection: $work" >&2
  trap 'stop_jobs "${pids[@]}"' EXIT
  exit 1
}
for tool in weston weston-screenshooter convert compare; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/packages-test.txt)"
done
chmod 700 "$work"

export XDG_RUNTIME_DIR=$work
export WAYLAND_DISPLAY=velmora-e2e
unset DISPLAY QT_SCALE_FACTOR
# --debug lets weston-screenshooter take the output's picture.
weston --backend=headless-backend.so --use-pixman --width=1024 --height=768 --debug \
  --no-config --socket="$WAYLAND_DISPLAY" --idle-time=0 --log="$work/weston.log" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -S "$work/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
[ -S "$work/$WAYLAND_DISPLAY" ] || die "weston did not start (see $work/weston.log)"

# shoot NAME: the whole output, once the shell has drawn and nothing changes any more.
shoot() {
  local previous="" i shot
  for i in $(seq 30); do
    rm -f "$work"/wayland-screenshot-*.png
    (cd "$work" && weston-screenshooter >/dev/null 2>&1) || { sleep 0.2; continue; }
    shot=$(ls "$work"/wayland-screenshot-*.png 2>/dev/null | head -1)
    [ -n "$shot" ] || continue
    mv "$shot" "$work/$1.png"
    sum=$(md5sum <"$work/$1.png")
    [ "$sum" = "$previous" ] && return 0
    previous=$sum
    sleep 0.3
  done
  return 1
}
shoot before || die "no screenshot of the bare desktop"

QT_QPA_PLATFORM=wayland "$velmora" 2>"$work/velmora.log" &
pids+=($!)

# Where the window is: the compositor places it, so find what changed. Weston's shell animates
# a window in: on a busy machine two screenshots can match mid-way, so look until it settles.
window_box() {
  shoot after || return 1
  box=$(convert "$work/before.png" "$work/after.png" -compose difference -composite \
    -threshold 0 -format "%@" info:)
  [ "${box%%+*}" = "200x200" ]
}
poll 20 window_box || die "the window's changes cover ${box-nothing}, not 200 x 200" \
  "(see $work/after.png, $work/velmora.log)"
[ -z "${VELMORA_WAYLAND_SHOT-}" ] || cp "$work/after.png" "$VELMORA_WAYLAND_SHOT"
convert "$work/after.png" -crop "$box" +repage "PNG24:$work/window.png"
convert "$work/before.png" -crop "$box" +repage "PNG24:$work/behind.png"
read -r painted_outside wrong_inside outside_total < <(
  region_report "$work/window.png" "$work/behind.png" "$skin" "$work")
echo "window at $box; outside the region: $painted_outside of $outside_total pixels painted;" \
  "inside: $wrong_inside of $((40000 - outside_total)) pixels differ from the skin"
[ "$painted_outside" = 0 ] || die "$painted_outside pixels outside the region are painted"
[ "$wrong_inside" = 0 ] || die "$wrong_inside pixels inside the region differ from the skin"
echo "all checks passed"
