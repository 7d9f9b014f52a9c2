# shellcheck shell=bash
# The end-to-end tests on a Wayland compositor the test starts for itself (no X display): the
# checks, whichever compositor it is. Sourced, never run; each test is called as
#   bash TEST.sh VELMORA DRAG_SOURCE SKIN_BMP COMPOSITOR [OPTIONS...]
# and COMPOSITOR names COMPOSITOR_lib.sh beside this file, which defines
#   compositor_start            starts it with one 1024 x 768 output and exports WAYLAND_DISPLAY;
#                               calls `skip REASON` only where it cannot start on this machine
#   compositor_name             its name and version, for the log
#   pointer_to X Y, button down|up, key COMBO (X keysym names joined by +, e.g. alt+F4),
#   type_text TEXT              input as a user's
#   screen_shot FILE [cursor]   the whole output once it has settled; "cursor" draws the pointer
# Wayland tells no client where a window is, so windows are found on screenshots (the pointer
# left out), and what the program says to the compositor is read from its WAYLAND_DEBUG log.
# shellcheck disable=SC2034  # settings here are read by the tests that source this file
# shellcheck source=tests/e2e/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/base.sh"
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/e2e/skin_region.sh
source "$E2E_DIR/skin_region.sh"
# shellcheck source=tests/e2e/wayland_checks.sh
source "$E2E_DIR/wayland_checks.sh"

skip() {
  echo "skipped: $*"
  exit 77
}

COMPOSITOR=${E2E_ARGS[0]-}
E2E_ARGS=("${E2E_ARGS[@]:1}")
if [ -z "$COMPOSITOR" ] || [ ! -f "$E2E_DIR/${COMPOSITOR}_lib.sh" ]; then
  die "no compositor named '$COMPOSITOR' (tests/e2e/COMPOSITOR_lib.sh)"
fi
for tool in convert compare identify tesseract md5sum; do
  command -v "$tool" >/dev/null || die "$tool is missing (scripts/packages-test.txt)"
done
[ -x "$VELMORA" ] || die "no program at $VELMORA"
[ -x "$DRAG_SOURCE" ] || die "no drag source at $DRAG_SOURCE"
[ -f "$SKIN" ] || die "no skin bitmap at $SKIN"

# shellcheck source=tests/e2e/mutter_lib.sh
source "$E2E_DIR/${COMPOSITOR}_lib.sh"
# A Wayland session as a user's: no X server to fall back on, the desktop's scale 1.
unset DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_WAYLAND_DISABLE_WINDOWDECORATION
export XDG_SESSION_TYPE=wayland
# Under the sanitizers (scripts/test-sanitize.sh): slow unwinding lets LeakSanitizer name the
# libraries behind what Qt's Wayland platform leaves at exit (an EGL driver is unloaded by
# then), as scripts/lsan-suppressions.txt lists them.
[ -z "${ASAN_OPTIONS-}" ] || export ASAN_OPTIONS="$ASAN_OPTIONS:fast_unwind_on_malloc=0"
compositor_start
note "on $(compositor_name)"

# Close hot spot, window coordinates.
CLOSE_X=185
CLOSE_Y=12

SHOTS=0
# shot [cursor]: a new screenshot, its path in SHOT.
shot() {
  SHOTS=$((SHOTS + 1))
  SHOT=$E2E_TMP/shot.$SHOTS.ppm
  screen_shot "$SHOT" "$@" || die "no screenshot"
}
shot
BACKGROUND=$SHOT

# box_of IMAGE: "X Y W H" of what is not black in IMAGE, empty when all is black.
box_of() {
  local box w h x y
  box=$(convert "$1" -bordercolor black -border 1 -format "%@" info: 2>/dev/null) || return 1
  IFS='x+' read -r w h x y <<<"$box"
  [ "$w" -gt 1 ] && [ "$h" -gt 1 ] || return 0
  echo "$((x - 1)) $((y - 1)) $w $h"
}

# changed_box A B [X Y W H]: the box of the pixels in which screenshots A and B differ, the
# rectangle X Y W H (another window) left out. A desktop drawn again may come out a level or
# two off (mutter dithers its background), which is no change.
changed_box() {
  local hide=()
  [ $# -lt 6 ] || hide=(-fill black -draw "rectangle $3,$4 $(($3 + $5 - 1)),$(($4 + $6 - 1))")
  convert "$1" "$2" -compose difference -composite -threshold 2% "${hide[@]}" \
    "PNG24:$E2E_TMP/changed.png" && box_of "$E2E_TMP/changed.png"
}

# colour_box SHOT R,G,B: the box of the pixels of exactly that colour.
colour_box() {
  convert "$1" -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" \
    "PNG24:$E2E_TMP/colour.png" && box_of "$E2E_TMP/colour.png"
}

# --- the main window -----------------------------------------------------------------------

DS_BOX=()
# locate_main: sets VM_BOX (x y w h) once the main window stands still, within 10 s: what
# differs from the bare desktop, the drag source left out (so only while no dialog is open).
main_settled() {
  local now
  shot
  now=$(changed_box "$BACKGROUND" "$SHOT" "${DS_BOX[@]}")
  [ -n "$now" ] && [ "$now" = "${MAIN_LAST-}" ] && return 0
  MAIN_LAST=$now
  return 1
}
locate_main() {
  MAIN_LAST=""
  poll 30 main_settled || true
  read -r -a VM_BOX <<<"$MAIN_LAST"
}

# start_velmora: starts the program with its Wayland traffic logged (VM_LOG); sets VM_PID and
# VM_BOX, and dies unless a 200 x 200 window shows.
VM_RUNS=0
start_velmora() {
  VM_RUNS=$((VM_RUNS + 1))
  VM_LOG=$E2E_TMP/velmora.$VM_RUNS.log
  WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland "$VELMORA" >"$E2E_TMP/velmora.$VM_RUNS.stdout" \
    2>"$VM_LOG" &
  VM_PID=$!
  E2E_PIDS+=("$VM_PID")
  locate_main
  if [ "${VM_BOX[2]-}x${VM_BOX[3]-}" != 200x200 ]; then
    has_ended "$VM_PID" && grep -v '^\[' "$VM_LOG" >&2
    die "velmora: no 200 x 200 window on the screen (what changed: '${VM_BOX[*]}'; see $SHOT)"
  fi
}

# expect_round_skin WHAT: the window shows the skin inside its rounded region and leaves the
# desktop as it was outside it: unframed, and no pixel outside the region is ours.
expect_round_skin() {
  local report painted wrong outside
  shot
  crop "$SHOT" "${VM_BOX[@]}" "$E2E_TMP/window.png"
  crop "$BACKGROUND" "${VM_BOX[@]}" "$E2E_TMP/behind.png"
  read -r painted wrong outside <<<"$(region_report "$E2E_TMP/window.png" "$E2E_TMP/behind.png" \
    "$SKIN" "$E2E_TMP")"
  note "$1: outside the region $painted of $outside pixels painted, inside $wrong differ" \
    "from the skin"
  [ "$painted" = 0 ] || bad "$1: $painted pixels outside the region are painted (see $SHOT)"
  [ "$wrong" = 0 ] || bad "$1: $wrong pixels inside the region differ from the skin (see $SHOT)"
}

# click_window X Y: one left click at window coordinates of the main window.
click_window() {
  pointer_to $((VM_BOX[0] + $1)) $((VM_BOX[1] + $2))
  button down
  sleep 0.05
  button up
}

# press_drag X Y DX DY: press at window coordinates of the main window, move by DX,DY in
# steps, release.
press_drag() { drag_from $((VM_BOX[0] + $1)) $((VM_BOX[1] + $2)) "$3" "$4"; }

# drag_from SCREEN_X SCREEN_Y DX DY: the same from a point of the screen.
drag_from() {
  local sx=$1 sy=$2 i steps=10
  shift 2
  pointer_to "$sx" "$sy"
  button down
  sleep 0.3
  for ((i = 1; i <= steps; i++)); do
    pointer_to $((sx + $1 * i / steps)) $((sy + $2 * i / steps))
    sleep 0.03
  done
  sleep 0.2
  button up
}

# --- drops ---------------------------------------------------------------------------------

DRAG_PID=""
drag_source_shown() {
  shot
  read -r -a DS_BOX <<<"$(colour_box "$SHOT" 40,120,60)"
  [ "${DS_BOX[2]-}x${DS_BOX[3]-}" = 120x120 ]
}
# start_drag_source FILE...: the drag source offering FILE...; sets DS_BOX.
start_drag_source() {
  stop_drag_source
  QT_QPA_PLATFORM=wayland "$DRAG_SOURCE" "$@" >>"$E2E_TMP/drag_source.log" 2>&1 &
  DRAG_PID=$!
  E2E_PIDS+=("$DRAG_PID")
  poll 100 drag_source_shown || die "the drag source shows no 120 x 120 window (see $SHOT)"
}

stop_drag_source() {
  [ -n "$DRAG_PID" ] || return 0
  kill "$DRAG_PID" 2>/dev/null && wait "$DRAG_PID" 2>/dev/null
  DRAG_PID=""
}

# drop: drags the drag source's files onto the main window's middle and releases. Sets
# BEFORE_DIALOG, the screen before the drop.
drop() {
  local sx=$((DS_BOX[0] + 60)) sy=$((DS_BOX[1] + 60)) tx=$((VM_BOX[0] + 100))
  local ty=$((VM_BOX[1] + 100)) i steps=10
  shot
  BEFORE_DIALOG=$SHOT
  pointer_to "$sx" "$sy"
  button down
  sleep 0.2
  for ((i = 1; i <= steps; i++)); do
    pointer_to $((sx + (tx - sx) * i / steps)) $((sy + (ty - sy) * i / steps))
    sleep 0.05
  done
  # The target answers each position; the drop must not overtake it.
  sleep 0.3
  button up
}

# --- the dialog ----------------------------------------------------------------------------

# wait_dialog WHAT: sets DLG (its toplevel) and DLG_BOX once the dialog is shown and still.
dialog_settled() {
  local now
  shot
  now=$(changed_box "$BEFORE_DIALOG" "$SHOT")
  [ -n "$now" ] && [ "$now" = "${DLG_LAST-}" ] && return 0
  DLG_LAST=$now
  return 1
}
dialog_made() { DLG=$(toplevel "Enter New Size") && [ -n "$DLG" ] && ! is_destroyed "$DLG"; }
wait_dialog() {
  poll 100 dialog_made || die "$1: no 'Enter New Size' dialog appeared"
  DLG_LAST=""
  poll 30 dialog_settled || true
  read -r -a DLG_BOX <<<"$DLG_LAST"
  [ "${DLG_BOX[2]:-0}" -ge 100 ] || die "$1: the dialog is not on the screen (see $SHOT)"
  DLG_SHOT=$SHOT
  note "$1: dialog at ${DLG_BOX[*]} (compared: $BEFORE_DIALOG, $DLG_SHOT)"
}

# expect_caption WHAT: whatever decoration the dialog has (the compositor's or drawn by the
# client), its title bar shows the whole title and one button only, the close button.
expect_caption() { check_caption "$DLG_SHOT" "${DLG_BOX[@]:0:3}" "$1"; }

wait_dialog_gone() {
  poll 100 is_destroyed "$DLG" || die "$1: the dialog is still open"
}

# --- the pointer's picture -------------------------------------------------------------------

# cursor_at X Y OUT: the 48 x 48 pixels around screen X,Y with the pointer drawn in.
cursor_at() {
  shot cursor
  crop "$SHOT" $(($1 - 24)) $(($2 - 24)) 48 48 "$3"
}

# differing A B: how many pixels of two pictures of one size differ.
differing() { compare -metric AE -fuzz 1% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
