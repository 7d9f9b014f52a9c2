# shellcheck shell=bash
# Shared by the end-to-end tests on X11; sourced, never run. Each test is called as
#   bash TEST.sh VELMORA DRAG_SOURCE SKIN_BMP [TEST OPTIONS...]
# on a display made by scripts/with-display.sh (1024x768, normally with openbox).
# shellcheck disable=SC2034  # settings here are read by the tests that source this file
# shellcheck source=tests/e2e/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/base.sh"

[ -x "$VELMORA" ] || die "no program at $VELMORA"
[ -x "$DRAG_SOURCE" ] || die "no drag source at $DRAG_SOURCE"
[ -f "$SKIN" ] || die "no skin bitmap at $SKIN"
# Under tests/e2e/with-sway.sh (E2E_COMPOSITOR=sway) sway_lib.sh, sourced at the end, replaces
# the X parts.
if [ "${E2E_COMPOSITOR-}" != sway ]; then
  [ -n "${DISPLAY-}" ] || die "DISPLAY is not set: run the tests under scripts/with-display.sh"
  for tool in xdotool xwininfo xprop xdpyinfo import compare convert identify md5sum timeout; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/packages-test.txt)"
  done
  screen=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
  [ "$screen" = "1024x768" ] || die "the screen of $DISPLAY is '$screen', the tests need 1024x768"
  # What a user's session would have; Qt then picks the X server.
  unset QT_QPA_PLATFORM WAYLAND_DISPLAY
fi

# The window's place on a 1024x768 screen: the 200 x 200 rectangle centred.
HOME_X=412
HOME_Y=284
# Close hot spot, window coordinates, ends included.
CLOSE_X=185
CLOSE_Y=12

has_window_manager() { wmctrl -m >/dev/null 2>&1; }
window_manager_name() { wmctrl -m | sed -n 's/^Name: //p'; }

# find_window PID TITLE_REGEX: the first viewable window of PID with that title, within 20 s.
find_window() {
  timeout 20 xdotool search --sync --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null | head -1
}

is_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# geometry WIN: "x y width height", the position absolute on the screen.
geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { if (w != "") print x, y, w, h }'
}

# start_velmora ARGS...: starts the program, sets VM_PID and VM_WIN (its main window).
VM_RUNS=0
start_velmora() {
  VM_RUNS=$((VM_RUNS + 1))
  VM_ERR=$E2E_TMP/velmora.$VM_RUNS.stderr
  "$VELMORA" "$@" >"$E2E_TMP/velmora.$VM_RUNS.stdout" 2>"$VM_ERR" &
  VM_PID=$!
  E2E_PIDS+=("$VM_PID")
  VM_WIN=$(find_window "$VM_PID" '^Vel Mora$')
  if [ -z "$VM_WIN" ]; then
    local state="still running"
    if ! kill -0 "$VM_PID" 2>/dev/null; then
      wait "$VM_PID"
      state="ended with status $?"
    fi
    echo "stderr of velmora:" >&2
    cat "$VM_ERR" >&2
    die "velmora $*: no viewable window titled \"Vel Mora\" ($state)"
  fi
}

# pointer_to SCREEN_X SCREEN_Y. (Not mousemove --sync: it stalls when the pointer is there already.)
pointer_at() { [ "$(xdotool getmouselocation 2>/dev/null | cut -d" " -f1-2)" = "x:$1 y:$2" ]; }
pointer_to() {
  xdotool mousemove "$1" "$2"
  poll 20 pointer_at "$1" "$2"
}

# click_window WIN X Y: one left click at window coordinates.
click_window() {
  local g
  read -r -a g <<<"$(geometry "$1")"
  pointer_to $((g[0] + $2)) $((g[1] + $3))
  xdotool click 1
}

# press_drag WIN X Y DX DY: press at window coordinates, move the pointer by DX,DY in steps,
# release. The pauses let a move loop (the manager's or the program's) take the pointer first.
press_drag() {
  local g sx sy i steps=10
  read -r -a g <<<"$(geometry "$1")"
  sx=$((g[0] + $2))
  sy=$((g[1] + $3))
  pointer_to "$sx" "$sy"
  xdotool mousedown 1
  sleep 0.3
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove $((sx + $4 * i / steps)) $((sy + $5 * i / steps))
    sleep 0.03
  done
  sleep 0.2
  xdotool mouseup 1
}

# activate WIN: gives WIN the keyboard focus (needs the window manager).
activate() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
}

is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# --- screenshots ---------------------------------------------------------------------------

# shoot X Y W H FILE: that rectangle of the screen, as it is shown.
shoot() { import -silent -window root -crop "$3x$4+$1+$2" +repage "PNG24:$5"; }

# The four 10 x 10 corner squares are blacked out in both pictures: the rounded shape leaves
# part of them to whatever lies behind the window.
mask_corners() {
  convert "$1" -alpha off -fill black \
    -draw 'rectangle 0,0 9,9' -draw 'rectangle 190,0 199,9' \
    -draw 'rectangle 0,190 9,199' -draw 'rectangle 190,190 199,199' "PNG24:$2"
}

# skin_diff SHOT: the number of pixels (outside the corners) in which SHOT differs from the skin.
skin_diff() {
  if ! mask_corners "$1" "$1.masked.png" || ! mask_corners "$SKIN" "$E2E_TMP/skin.masked.png"; then
    echo 40000
    return
  fi
  compare -metric AE -fuzz 1% "$1.masked.png" "$E2E_TMP/skin.masked.png" null: 2>&1 | cut -d' ' -f1
}

SHOTS=0
# shows_skin X Y: is the 200 x 200 window at screen X,Y showing the skin right now?
shows_skin() {
  SHOTS=$((SHOTS + 1))
  LAST_SHOT=$E2E_TMP/shot.$SHOTS.png
  shoot "$1" "$2" 200 200 "$LAST_SHOT" || return 1
  LAST_DIFF=$(skin_diff "$LAST_SHOT")
  [ "$LAST_DIFF" = 0 ]
}

# expect_skin WHAT: the main window shows the skin within 10 s.
expect_skin() {
  local g
  read -r -a g <<<"$(geometry "$VM_WIN")"
  if ! poll 100 shows_skin "${g[0]}" "${g[1]}"; then
    compare -fuzz 1% "$LAST_SHOT.masked.png" "$E2E_TMP/skin.masked.png" "$LAST_SHOT.diff.png" \
      2>/dev/null
    bad "$1: the window does not show the skin ($LAST_DIFF pixels differ; see $LAST_SHOT," \
      "$LAST_SHOT.diff.png)"
  fi
}

# expect_rounded X Y WHAT: the outermost corner pixel of each corner shows the background
# beside the window, not the skin: the window is clipped to its rounded shape.
expect_rounded() {
  local shot=$E2E_TMP/corners.png corner cx cy ox oy shown behind skin
  shoot $(($1 - 1)) $(($2 - 1)) 202 202 "$shot" || die "no screenshot"
  for corner in "0 0 -1 0" "199 0 1 0" "0 199 -1 0" "199 199 1 0"; do
    read -r cx cy ox oy <<<"$corner"
    shown=$(pixel "$shot" $((cx + 1)) $((cy + 1)))
    behind=$(pixel "$shot" $((cx + 1 + ox)) $((cy + 1 + oy)))
    skin=$(pixel "$SKIN" "$cx" "$cy")
    if [ "$shown" = "$skin" ] && [ "$skin" != "$behind" ]; then
      bad "$3: corner pixel ($cx, $cy) shows the skin ($skin): the window is not rounded"
    elif [ "$shown" != "$behind" ]; then
      bad "$3: corner pixel ($cx, $cy) is $shown, the background beside it $behind"
    fi
  done
}

# --- drops ---------------------------------------------------------------------------------

DRAG_PID=""
# drop_files FILE...: drags FILE... from a drag source onto the main window and releases.
drop_files() {
  stop_drag_source
  "$DRAG_SOURCE" "$@" >>"$E2E_TMP/drag_source.log" 2>&1 &
  DRAG_PID=$!
  E2E_PIDS+=("$DRAG_PID")
  local src g d tx ty sx sy i steps=10
  src=$(find_window "$DRAG_PID" '^velmora drag source$')
  [ -n "$src" ] || die "the drag source shows no window"
  read -r -a g <<<"$(geometry "$src")"
  read -r -a d <<<"$(geometry "$VM_WIN")"
  sx=$((g[0] + g[2] / 2))
  sy=$((g[1] + g[3] / 2))
  tx=$((d[0] + d[2] / 2))
  ty=$((d[1] + d[3] / 2))
  pointer_to "$sx" "$sy"
  xdotool mousedown 1
  sleep 0.2
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove $((sx + (tx - sx) * i / steps)) $((sy + (ty - sy) * i / steps))
    sleep 0.05
  done
  # The target answers each position with a status; the drop must not overtake it.
  sleep 0.3
  xdotool mouseup 1
}

stop_drag_source() {
  [ -n "$DRAG_PID" ] || return 0
  kill "$DRAG_PID" 2>/dev/null && wait "$DRAG_PID" 2>/dev/null
  DRAG_PID=""
}

# wait_dialog WHAT: sets DLG_WIN to the "Enter New Size" dialog and makes sure it has the
# keyboard focus, which it should take by itself.
wait_dialog() {
  DLG_WIN=$(find_window "$VM_PID" '^Enter New Size$')
  [ -n "$DLG_WIN" ] || die "$1: no 'Enter New Size' dialog appeared"
  if has_window_manager && ! poll 50 is_active "$DLG_WIN"; then
    bad "$1: the dialog did not take the keyboard focus"
    activate "$DLG_WIN"
  fi
}

is_gone() { ! is_viewable "$1"; }

# wait_dialog_gone WHAT
wait_dialog_gone() {
  poll 100 is_gone "$DLG_WIN" || die "$1: the dialog is still open"
}

# answer_dialog WHAT KEYS...: sends KEYS (xdotool key names, or "type:TEXT") to the dialog,
# then waits for it to close.
answer_dialog() {
  local what=$1 k
  shift
  for k in "$@"; do
    case $k in
      type:*) xdotool type --delay 30 "${k#type:}" ;;
      *) xdotool key "$k" ;;
    esac
  done
  wait_dialog_gone "$what"
}

# photo_batch COUNT: COUNT large pictures (make_photos) in $E2E_TMP/photos: sets `sources` and
# `last_output`, the batch's last output; batch_running is true until that is written.
photo_batch() {
  local dir="$E2E_TMP/photos"
  mkdir -p "$dir"
  sources=()
  make_photos "$dir" "$1"
  last_output="$dir/photo${1}_resized.jpg"
}
batch_running() { [ ! -e "$last_output" ]; }

# close_during_batch WHAT: `sources` (JPEGs of 5120 x 2880, make_photos) dropped, any earlier
# outputs removed first, and the dialog answered with Enter; a click on the close box while
# the batch runs ends the program with 1, but only once every output (800 x 450) is written.
close_during_batch() {
  local s out ended_early=""
  for s in "${sources[@]}"; do rm -f "${s%.jpg}_resized.jpg"; done
  drop_files "${sources[@]}"
  wait_dialog "$1"
  answer_dialog "$1" Return
  click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
  batch_running || bad "$1: the batch was over before the click"
  has_ended "$VM_PID" && bad "$1: the program ended at once, with its batch under way"
  while ! has_ended "$VM_PID" && batch_running; do sleep 0.05; done
  poll 200 has_ended "$VM_PID"
  for s in "${sources[@]}"; do
    out="${s%.jpg}_resized.jpg"
    [ -e "$out" ] || ended_early+=" $(basename "$out")"
  done
  [ -z "$ended_early" ] || bad "$1: the program ended before writing$ended_early"
  for s in "${sources[@]}"; do expect_image "${s%.jpg}_resized.jpg" "JPEG 800x450" "$1"; done
  expect_exit 1 "$1: close box during the batch"
}

if [ "${E2E_COMPOSITOR-}" = sway ]; then
  # shellcheck source=tests/e2e/sway_lib.sh
  source "$(dirname "${BASH_SOURCE[0]}")/sway_lib.sh"
fi
