#!/usr/bin/env bash
# Takes the README's pictures of the real program on a private display: the main window
# (docs/window.png, its corners transparent as the window's shape leaves them) and the
# "Enter New Size" dialog as a drop opens it (docs/dialog.png, with its window manager frame).
#
#   scripts/screenshots.sh [BUILD_DIR]      (default: build)
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" 2>/dev/null && pwd) || {
  echo "$0: no build directory ${1:-$root/build}; build first (make)" >&2
  exit 1
}

if [ -z "${VELMORA_SCREENSHOTS_DISPLAY-}" ]; then
  VELMORA_SCREENSHOTS_DISPLAY=1 exec "$root/scripts/with-session.sh" x11 "$0" "$build"
fi

# shellcheck source=tests/e2e/helpers/base.sh
source "$root/tests/e2e/helpers/base.sh" "$build/velmora" "$build/tests/e2e/velmora_drag_source" \
  "$root/res/skin.bmp"
mkdir -p "$root/docs"

start_velmora
expect_skin "main window"
[ "$E2E_FAILURES" -eq 0 ] || die "the window does not show its skin; no pictures taken"
locate g geometry "$VM_WIN" "the main window"
shoot "${g[0]}" "${g[1]}" "${g[2]}" "${g[3]}" "$E2E_TMP/window.png" || die "no screenshot"
convert "$E2E_TMP/window.png" \
  \( -size "${g[2]}x${g[3]}" xc:none -fill white \
  -draw "roundrectangle 0,0 $((g[2] - 1)),$((g[3] - 1)) 10,10" \) \
  -alpha off -compose CopyOpacity -composite -strip "PNG32:$root/docs/window.png" ||
  die "could not write docs/window.png"

convert -size 1024x768 gradient:skyblue-navy "$E2E_TMP/holiday photo.jpg"
drop_files "$E2E_TMP/holiday photo.jpg"
wait_dialog "screenshot drop"
sleep 0.5 # the caret and the focus frame settle
locate d geometry "$DLG_WIN" "the dialog"
# left, right, top, bottom
read -r -a f <<<"$(xprop -id "$DLG_WIN" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' |
  tr -d ,)"
[ ${#f[@]} -eq 4 ] || f=(0 0 0 0)
shoot $((d[0] - f[0])) $((d[1] - f[2])) $((d[2] + f[0] + f[1])) $((d[3] + f[2] + f[3])) \
  "$E2E_TMP/dialog.png" || die "no screenshot"
convert "$E2E_TMP/dialog.png" -strip "PNG24:$root/docs/dialog.png" ||
  die "could not write docs/dialog.png"
answer_dialog "screenshot drop" Escape

stop_drag_source
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box"
echo "wrote docs/window.png ($(identify -format %wx%h "$root/docs/window.png")) and" \
  "docs/dialog.png ($(identify -format %wx%h "$root/docs/dialog.png"))"
finish
