# shellcheck shell=bash
# The end-to-end library (lib.sh) on sway instead of an X display: sourced at the end of lib.sh
# when the test runs under tests/e2e/with-sway.sh (E2E_COMPOSITOR=sway), so that the same tests
# run there, called as the others are
#   bash TEST.sh VELMORA DRAG_SOURCE SKIN_BMP [OPTIONS...]
# Windows are sway's containers (their con_id), found and measured through its IPC; the pointer
# is the seat's virtual one (wl_pointer_device.py), keys come from wtype, screenshots from grim.
# Both programs run on Qt's Wayland platform; the program's Wayland traffic is logged
# (WAYLAND_DEBUG) to VM_ERR (VM_LOG for wayland_checks.sh), so that the tests can read what it
# told the compositor.
# shellcheck disable=SC2034  # settings here are read by the tests that source this file
# shellcheck source=tests/e2e/skin_region.sh
source "$(dirname "${BASH_SOURCE[0]}")/skin_region.sh"
# shellcheck source=tests/e2e/wayland_checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/wayland_checks.sh"

[ -n "${SWAYSOCK-}" ] || die "SWAYSOCK is not set: run the sway tests under tests/e2e/with-sway.sh"
for tool in swaymsg grim wtype python3 compare convert identify tesseract md5sum timeout; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/packages-test.txt)"
done
export QT_QPA_PLATFORM=wayland
unset DISPLAY QT_SCALE_FACTOR

# The desktop's cursors: GNOME's theme, whose busy cursor is animated (the program shows a
# still picture of it on Wayland).
[ -f /usr/share/icons/Adwaita/cursors/watch ] ||
  die "the Adwaita cursor theme is missing (adwaita-icon-theme, scripts/packages-test.txt)"
export XCURSOR_THEME=Adwaita

# The program with its Wayland traffic logged; exec keeps the pid the tests wait on.
VELMORA_BINARY=$VELMORA
VELMORA=$E2E_TMP/velmora-logged
printf '#!/bin/sh\nWAYLAND_DEBUG=client exec "%s" "$@"\n' "$VELMORA_BINARY" >"$VELMORA"
chmod +x "$VELMORA"

# windows: one line per window sway manages:
#   con_id pid floating(0/1) focused(0/1) border x y w h (the client area) deco-x y w h | title
windows() {
  swaymsg -r -t get_tree | python3 -c '
import json, sys
def walk(node, floating):
    if node.get("pid"):
        r, w, d = node["rect"], node["window_rect"], node["deco_rect"]
        # A floating window'"'"'s title bar is placed on the output, a tiled one'"'"'s in its parent.
        dx, dy = (d["x"], d["y"]) if floating else (r["x"] + d["x"], r["y"] + d["y"])
        print(node["id"], node["pid"], int(floating), int(node["focused"]), node["border"],
              r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"],
              dx, dy, d["width"], d["height"], "|", node["name"])
    for child in node.get("nodes", []):
        walk(child, floating)
    for child in node.get("floating_nodes", []):
        walk(child, True)
walk(json.load(sys.stdin), False)'
}

# window_field ID N: field N (1-based, as above) of window ID's line.
window_field() { windows | awk -v id="$1" -v n="$2" '$1 == id { print $n }'; }

# find_window PID TITLE_REGEX: the con_id of PID's first window with that title, within 20 s.
find_window() {
  local i id
  for ((i = 0; i < 200; i++)); do
    id=$(windows | awk -v pid="$1" -v re="$2" '
      $2 == pid { t = $0; sub(/^[^|]*\| /, "", t); if (t ~ re) { print $1; exit } }')
    [ -n "$id" ] && echo "$id" && return 0
    sleep 0.1
  done
  return 1
}

is_viewable() { [ -n "$(window_field "$1" 1)" ]; }

geometry() { windows | awk -v id="$1" '$1 == id { print $6, $7, $8, $9 }'; }

# title_bar ID: "x y w h" of the title bar sway draws for window ID (w 0 when it draws none).
title_bar() { windows | awk -v id="$1" '$1 == id { print $10, $11, $12, $13 }'; }

has_window_manager() { true; }
window_manager_name() { echo sway; }

sway() { swaymsg "$@" >/dev/null; }

# The pointer, through the virtual pointer's pipes; sway does not tell where it is, so
# pointer_to only sets it. (Sway's own `seat - cursor set` warps it, which does not drive its
# interactive move.)
exec {POINTER_IN}<>"$SWAY_POINTER_IN" {POINTER_OUT}<>"$SWAY_POINTER_OUT"
pointer() {
  local reply
  echo "$*" >&"$POINTER_IN"
  read -r -t 5 reply <&"$POINTER_OUT" && [ "$reply" = ok ] || die "the pointer did not take '$*'"
}
pointer_to() { pointer move "$1" "$2"; }
pointer_at() { true; }
# park_pointer: out of the way of screenshots (the cursor is drawn into them).
park_pointer() { pointer_to 1020 760; }

click_window() {
  local g
  read -r -a g <<<"$(geometry "$1")"
  pointer_to $((g[0] + $2)) $((g[1] + $3))
  pointer press
  pointer release
}

# drag_from SX SY DX DY: press at SX,SY, move by DX,DY in steps, release.
drag_from() {
  local i steps=10
  pointer_to "$1" "$2"
  pointer press
  sleep 0.3
  for ((i = 1; i <= steps; i++)); do
    pointer_to $(($1 + $3 * i / steps)) $(($2 + $4 * i / steps))
    sleep 0.03
  done
  sleep 0.3
  pointer release
}

press_drag() {
  local g
  read -r -a g <<<"$(geometry "$1")"
  drag_from $((g[0] + $2)) $((g[1] + $3)) "$4" "$5"
}

activate() { sway "[con_id=$1] focus"; }
is_active() { [ "$(window_field "$1" 4)" = 1 ]; }

# shoot X Y W H FILE
shoot() { grim -g "$1,$2 $3x$4" "$5.grim.png" && convert "$5.grim.png" "PNG24:$5"; }

# keys KEY...: xdotool-style key names (Return, Escape, ctrl+a) or "type:TEXT", typed through
# one virtual keyboard. It is new to the program each time, so it waits a moment before the
# first key for the program to take it.
keys() {
  local args=(-s 300) k
  for k in "$@"; do
    case $k in
      type:*) args+=("${k#type:}") ;;
      ctrl+*) args+=(-M ctrl -k "${k#ctrl+}" -m ctrl) ;;
      *) args+=(-k "$k") ;;
    esac
  done
  wtype "${args[@]}"
}

answer_dialog() {
  local what=$1
  shift
  keys "$@"
  wait_dialog_gone "$what"
}

# expect_skin WHAT: as lib.sh's, with the pointer (drawn into the screenshots) out of the way.
eval "lib_$(declare -f expect_skin)"
expect_skin() {
  park_pointer
  lib_expect_skin "$@"
}

# start_velmora ARGS...: as lib.sh's, then the main window must float at its own size, not be
# tiled (sway floats a window of a fixed size, or one with a parent).
eval "lib_$(declare -f start_velmora)"
start_velmora() {
  lib_start_velmora "$@"
  VM_LOG=$VM_ERR
  [ "$(window_field "$VM_WIN" 3)" = 1 ] ||
    bad "sway tiles the main window (at $(geometry "$VM_WIN")): it does not say it is of a" \
      "fixed size"
}

# drop_files FILE...: drags FILE... from a drag source on Qt's Wayland platform onto the main
# window. Sway centres the source, over ours: it is moved to the top-left corner first.
drop_files() {
  stop_drag_source
  "$DRAG_SOURCE" "$@" >>"$E2E_TMP/drag_source.log" 2>&1 &
  DRAG_PID=$!
  E2E_PIDS+=("$DRAG_PID")
  local g d
  DRAG_WIN=$(find_window "$DRAG_PID" '^velmora drag source$')
  [ -n "$DRAG_WIN" ] || die "the drag source shows no window"
  sway "[con_id=$DRAG_WIN] move position 20 20"
  is_at_corner() { [ "$(geometry "$DRAG_WIN" | cut -d' ' -f1)" -lt 100 ]; }
  poll 20 is_at_corner || die "the drag source cannot be moved out of the way"
  read -r -a g <<<"$(geometry "$DRAG_WIN")"
  read -r -a d <<<"$(geometry "$VM_WIN")"
  drag_from $((g[0] + g[2] / 2)) $((g[1] + g[3] / 2)) \
    $((d[0] + d[2] / 2 - g[0] - g[2] / 2)) $((d[1] + d[3] / 2 - g[1] - g[3] / 2))
}

# --- what the program told the compositor (WAYLAND_DEBUG in VM_ERR) ------------------------

# unanswered FROM_LINE: the configure serials (of any xdg_surface) sent to the program after
# line FROM_LINE of its log and not acknowledged, and the pings not answered.
unanswered() {
  tail -n +"$1" "$VM_ERR" | awk '
    / xdg_surface@[0-9]*\.configure\(/ && !/->/ { s = $0; sub(/.*configure\(/, "", s); sub(/\).*/, "", s); want["configure " s] = 1 }
    /-> xdg_surface@[0-9]*\.ack_configure\(/ { s = $0; sub(/.*ack_configure\(/, "", s); sub(/\).*/, "", s); delete want["configure " s] }
    / xdg_wm_base@[0-9]*\.ping\(/ && !/->/ { s = $0; sub(/.*ping\(/, "", s); sub(/\).*/, "", s); want["ping " s] = 1 }
    /-> xdg_wm_base@[0-9]*\.pong\(/ { s = $0; sub(/.*pong\(/, "", s); sub(/\).*/, "", s); delete want["ping " s] }
    END { for (k in want) print k }'
}

# --- the window's shape -------------------------------------------------------------------

# expect_shaped BEHIND X Y WHAT: the 200 x 200 window at X,Y paints the skin inside its region
# (the square with corners rounded as CreateEllipticRgn rounds them) and nothing outside it,
# where BEHIND (a screenshot of that square taken before the window opened) must show through.
# Wayland has no window shapes: what is outside is the program's own transparency.
expect_shaped() {
  local shot=$E2E_TMP/shape.png painted wrong
  park_pointer
  sleep 0.2
  shoot "$2" "$3" 200 200 "$shot" || die "$4: no screenshot"
  read -r painted wrong _ <<<"$(region_report "$shot" "$1" "$SKIN" "$E2E_TMP")"
  note "$4: outside the region $painted pixels painted, inside $wrong differ from the skin"
  [ "$painted" = 0 ] || bad "$4: $painted pixels outside the region are painted (see $shot)"
  [ "$wrong" = 0 ] || bad "$4: $wrong pixels inside the region are not the skin (see $shot)"
}
