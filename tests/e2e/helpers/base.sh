# shellcheck shell=bash
# What every end-to-end check shares, whatever the session; sourced, never run. Each check runs
# in a session that scripts/with-session.sh started, as
#   scripts/with-session.sh KIND bash checks/CHECK.sh VELMORA DRAG_SOURCE SKIN_BMP [OPTIONS...]
# and reaches the session only through the verbs of its driver, tests/e2e/drivers/KIND.sh,
# which every driver defines with the same arguments, and asks what differs between kinds
# through the capabilities each driver declares (E2E_CAPABILITIES; `has NAME`):
#
#   window-manager             something gives out the focus and closes windows on request
#   activation                 a client's request to activate another of its windows is honoured
#   client-caption             the program draws its windows' title bars itself
#
#   session_start              (launcher) starts the session with one 1024 x 768 screen and
#                              exports what its clients and verbs need; `skip REASON` where
#                              its compositor is missing or cannot start on this machine
#   session_stop               (launcher) stops everything session_start started
#   session_name               its name and version, for the log
#   session_attach             once in a check's shell, before any verb below
#   find_window PID TITLE_RE   the id of PID's first shown window whose title matches, within
#                              20 s (scaled, util.sh: limit); nothing (and status 1) when none
#                              shows
#   window_shown ID            true while the window is shown
#   geometry ID                "X Y W H": its client area on the screen
#   frame ID                   "X Y W H": the window as drawn, decorations included
#   is_active ID               true while it has the keyboard focus
#   activate ID                gives it the focus, as the compositor would on a user's request
#   place_window ID X Y        puts it at X,Y where the session lets a client ask; status 1
#                              where it does not (it then stays where the compositor put it)
#   close_window ID            closes it as the compositor's own close (key or button) does
#   pointer_to X Y             the pointer to X,Y of the screen
#   button down|up             the left button
#   key COMBO                  key names as xdotool's, joined by +: Return, Escape, Tab,
#                              ctrl+a, alt+F4
#   type_text TEXT             TEXT as typed on a US keyboard
#   type_held TEXT             the same on a keyboard that is attached before the first key and
#                              stays attached (where key and type_text make one for each call)
#   shoot X Y W H FILE         that rectangle of the screen as shown, the pointer left out (PNG)
#   cursor_shot X Y FILE       a record of the pointer's look with the pointer at X,Y; two are
#                              `alike` when the same cursor shows
#
# The drag loop over them (drag_from), the drop (drop_files) and what the checks look at are
# below, once for every session. Conventions: `bad` records a failed check and goes on, so that
# one run shows every broken case of a table; `die` ends the check at once; `finish` exits with
# the verdict; every failure says what was looked for and what was found. A verb given a window
# that is not there ends the check (locate, activate, close_window, place_window), so that
# nothing passes by acting on the bare desktop. Every wait is bounded, by limits scaled to the
# machine's load (util.sh: poll, limit, pause), and a process started here is stopped by its
# pid when the check ends.
# shellcheck disable=SC2034  # settings here are read by the checks that source this file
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
E2E_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

E2E_FAILURES=0
E2E_PIDS=()
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/velmora-e2e.XXXXXX")

# shellcheck source=tests/e2e/helpers/util.sh
source "$E2E_DIR/helpers/util.sh"

# A check ends through finish, die or skip; any other end is a shell error (bash has printed
# it, with its line), which is reported as the failure it is.
E2E_ENDED=""
e2e_cleanup() {
  local status=$?
  if [ -z "$E2E_ENDED" ] && [ "$status" -ne 0 ]; then
    echo "FAIL: the check ended on a shell error (status $status) after: ${E2E_LAST_NOTE:-its start}" >&2
    E2E_FAILURES=$((E2E_FAILURES + 1))
  fi
  stop_jobs "${E2E_PIDS[@]}"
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
  E2E_ENDED=die
  exit 1
}

bad() {
  echo "FAIL: $*" >&2
  E2E_FAILURES=$((E2E_FAILURES + 1))
}

note() {
  E2E_LAST_NOTE=$*
  echo "-- $*"
}

finish() {
  E2E_ENDED=finish
  if [ "$E2E_FAILURES" -ne 0 ]; then
    echo "$E2E_FAILURES check(s) failed" >&2
    exit 1
  fi
  echo "all checks passed"
  exit 0
}

[ -n "${E2E_SESSION-}" ] && [ -f "$E2E_DIR/drivers/$E2E_SESSION.sh" ] ||
  die "no session: run the check under scripts/with-session.sh KIND"
[ -x "$VELMORA" ] || die "no program at $VELMORA"
[ -x "$DRAG_SOURCE" ] || die "no drag source at $DRAG_SOURCE"
[ -f "$SKIN" ] || die "no skin bitmap at $SKIN"
need convert compare identify md5sum timeout
# shellcheck source=tests/e2e/drivers/x11.sh
source "$E2E_DIR/drivers/$E2E_SESSION.sh"
# has CAPABILITY: the session's driver declares it.
has() { [[ " $E2E_CAPABILITIES " == *" $1 "* ]]; }
# A window verb given a window that is not there ends the check.
eval "driver_$(declare -f activate)"
eval "driver_$(declare -f close_window)"
eval "driver_$(declare -f place_window)"
activate() {
  window_shown "$1" || die "activate: there is no window $1 to activate"
  driver_activate "$1"
}
close_window() {
  window_shown "$1" || die "close_window: there is no window $1 to close"
  driver_close_window "$1"
}
place_window() {
  window_shown "$1" || die "place_window: there is no window $1 to place"
  driver_place_window "$@"
}
# shellcheck source=tests/e2e/helpers/skin_region.sh
source "$E2E_DIR/helpers/skin_region.sh"
# shellcheck source=tests/e2e/helpers/wayland_checks.sh
source "$E2E_DIR/helpers/wayland_checks.sh"
# The desktop's scale 1, whatever the caller's environment says.
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_WAYLAND_DISABLE_WINDOWDECORATION
if [ "$E2E_WINDOW_SYSTEM" = wayland ]; then
  # The sessions' cursors (XCURSOR_THEME): GNOME's, whose busy one is animated.
  [ -f /usr/share/icons/Adwaita/cursors/watch ] || missing "the Adwaita cursor theme (adwaita-icon-theme)"
fi
session_attach

# The window's place on a 1024x768 screen where the program places it (X11): centred.
HOME_X=412
HOME_Y=284
# Close hot spot, window coordinates, ends included.
CLOSE_X=185
CLOSE_Y=12

# wait_exit PID: waits up to 20 s (scaled) for PID to end; sets EXIT_STATUS, or returns 1 if it runs on.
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
    bad "$2: velmora still runs $(limit 20) s later (expected exit code $1)"
    kill "$VM_PID" 2>/dev/null
    wait "$VM_PID" 2>/dev/null
  elif [ "$EXIT_STATUS" -ne "$1" ]; then
    bad "$2: exit code $EXIT_STATUS, expected $1"
  fi
}

# --- windows --------------------------------------------------------------------------------

# locate VAR VERB ID WHAT: the array VAR set to the "X Y W H" that the driver's VERB (geometry
# or frame) gives for window ID, asked again for up to 5 s while it finds nothing; a window the
# driver cannot find ends the check, saying what it looked for and what it got, so that nothing
# is done at a place that is not the window's.
locate() {
  local -n located=$1
  local verb=$2 id=$3 what=$4 answer=""
  has_box() {
    answer=$("$verb" "$id" 2>&1)
    [[ $answer =~ ^-?[0-9]+\ -?[0-9]+\ [0-9]+\ [0-9]+$ ]]
  }
  if ! poll 50 has_box; then
    local shown=no
    window_shown "$id" && shown=yes
    die "$what: the driver's $verb finds no place for window $id within $(limit 5) s" \
      "(it answered '$answer'; window_shown says $shown)"
  fi
  read -r -a located <<<"$answer"
}

# --- files ---------------------------------------------------------------------------------

# pixel IMAGE X Y: "r,g,b" of one pixel, 0-255, whatever the colour type of the file.
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -colorspace sRGB \
    -format "%[fx:round(255*r)],%[fx:round(255*g)],%[fx:round(255*b)]" info:
}

# wait_file FILE: true once FILE exists, within 30 s (scaled).
wait_file() { poll 300 test -e "$1"; }

# expect_written FILE WHAT: FILE is written within 30 s (scaled); if not, a failure saying what
# its folder holds and whether the program still runs.
expect_written() {
  wait_file "$1" && return 0
  local state="still runs"
  has_ended "$VM_PID" && state="has ended"
  bad "$2: no $(basename "$1") within $(limit 30) s; its folder holds:" \
    "$(cd "$(dirname "$1")" && ls -m 2>/dev/null | tr -d '\n'); velmora $state"
  return 1
}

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

# --- programs -------------------------------------------------------------------------------

# spawn NAME CMD...: CMD in the background, its output in $E2E_TMP/NAME.N.stdout and .log (on
# Wayland with its Wayland traffic, WAYLAND_DEBUG, which the checks and a driver may read:
# E2E_LOGS[pid]); sets SPAWNED, SPAWN_OUT and SPAWN_LOG.
declare -A E2E_LOGS
SPAWNS=0
spawn() {
  local name=$1
  shift
  SPAWNS=$((SPAWNS + 1))
  SPAWN_OUT=$E2E_TMP/$name.$SPAWNS.stdout
  SPAWN_LOG=$E2E_TMP/$name.$SPAWNS.log
  if [ "$E2E_WINDOW_SYSTEM" = wayland ]; then
    WAYLAND_DEBUG=client "$@" >"$SPAWN_OUT" 2>"$SPAWN_LOG" &
  else
    "$@" >"$SPAWN_OUT" 2>"$SPAWN_LOG" &
  fi
  SPAWNED=$!
  E2E_PIDS+=("$SPAWNED")
  E2E_LOGS[$SPAWNED]=$SPAWN_LOG
}

# start_velmora ARGS...: starts the program; sets VM_PID, VM_WIN (its main window) and VM_LOG
# (its stderr, with its Wayland traffic on Wayland).
start_velmora() {
  spawn velmora "$VELMORA" "$@"
  VM_PID=$SPAWNED
  VM_LOG=$SPAWN_LOG
  VM_WIN=$(find_window "$VM_PID" '^Vel Mora$')
  if [ -z "$VM_WIN" ]; then
    local state="still running"
    if has_ended "$VM_PID"; then
      wait "$VM_PID"
      state="ended with status $?"
    fi
    echo "stderr of velmora (the Wayland traffic left out):" >&2
    grep -v '^\[' "$VM_LOG" >&2
    die "velmora $*: no window titled \"Vel Mora\" shows ($state)"
  fi
}

# --- the pointer --------------------------------------------------------------------------

# drag_from SX SY DX DY: press at screen SX,SY, move by DX,DY in steps, release. The pauses let
# a move loop or a drag (the compositor's or the program's) take the pointer first, and the
# target answer each position before the release overtakes it.
drag_from() {
  local i steps=10
  pointer_to "$1" "$2"
  button down
  pause 0.3
  for ((i = 1; i <= steps; i++)); do
    pointer_to $(($1 + $3 * i / steps)) $(($2 + $4 * i / steps))
    pause 0.05
  done
  pause 0.3
  button up
}

# press_drag WIN X Y DX DY: the same from window coordinates of WIN.
press_drag() {
  local g
  locate g geometry "$1" "a drag from ($2, $3) of window $1"
  drag_from $((g[0] + $2)) $((g[1] + $3)) "$4" "$5"
}

# click_window WIN X Y: one left click at window coordinates.
click_window() {
  local g
  locate g geometry "$1" "a click at ($2, $3) of window $1"
  pointer_to $((g[0] + $2)) $((g[1] + $3))
  button down
  pause 0.05
  button up
}

# Points of the main window to click past the dialog, window coordinates: the first the dialog
# leaves uncovered (a dialog centred over the main window leaves only strips at its top and
# bottom, if any).
OWNER_POINTS=("100 150" "30 180" "170 180" "100 100" "30 40" "100 195" "100 6")

# uncovered_point G... F...: the first of OWNER_POINTS of the main window at G (x y w h) that
# the dialog's frame F leaves uncovered; nothing if it covers them all.
uncovered_point() {
  local p px py
  for p in "${OWNER_POINTS[@]}"; do
    read -r px py <<<"$p"
    (($1 + px >= $5 && $1 + px < $5 + $7 && $2 + py >= $6 && $2 + py < $6 + $8)) || {
      echo "$p"
      return
    }
  done
}

# click_beside_dialog WHAT: one click on the main window where the dialog (DLG_WIN) leaves it
# uncovered, as a user clicks it; a dialog that covers it whole (one larger than the main
# window, centred over it) is first dragged aside by its title bar. Sets CLICKED_AT, in window
# coordinates.
click_beside_dialog() {
  local g f
  locate g geometry "$VM_WIN" "$1: the main window"
  locate f frame "$DLG_WIN" "$1: the dialog"
  CLICKED_AT=$(uncovered_point "${g[@]}" "${f[@]}")
  if [ -z "$CLICKED_AT" ]; then
    note "$1: the dialog (${f[*]}) covers the main window (${g[*]}); it is dragged aside first"
    drag_from $((f[0] + f[2] / 2)) $((f[1] + 10)) $((g[0] + g[2] + 20 - f[0])) 0
    pause 0.5
    locate f frame "$DLG_WIN" "$1: the dialog, dragged aside"
    CLICKED_AT=$(uncovered_point "${g[@]}" "${f[@]}")
  fi
  [ -n "$CLICKED_AT" ] || die "$1: the dialog (${f[*]}) covers every point of the main window to click"
  # shellcheck disable=SC2086  # two numbers
  click_window "$VM_WIN" $CLICKED_AT
}

# --- screenshots ------------------------------------------------------------------------------

SHOTS=0
# next_shot: a new file name for a screenshot, in SHOT.
next_shot() {
  SHOTS=$((SHOTS + 1))
  SHOT=$E2E_TMP/shot.$SHOTS.png
}

# desktop_shot: the whole screen now, in DESKTOP (before a window opens, to see behind it).
desktop_shot() {
  next_shot
  DESKTOP=$SHOT
  shoot 0 0 1024 768 "$DESKTOP" || die "no screenshot"
}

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

# shows_skin X Y: is the 200 x 200 window at screen X,Y showing the skin right now?
shows_skin() {
  next_shot
  LAST_SHOT=$SHOT
  shoot "$1" "$2" 200 200 "$LAST_SHOT" || return 1
  LAST_DIFF=$(skin_diff "$LAST_SHOT")
  [ "$LAST_DIFF" = 0 ]
}

# expect_skin WHAT: the main window shows the skin within 10 s (scaled).
expect_skin() {
  local g
  locate g geometry "$VM_WIN" "$1: the main window"
  if ! poll 100 shows_skin "${g[0]}" "${g[1]}"; then
    compare -fuzz 1% "$LAST_SHOT.masked.png" "$E2E_TMP/skin.masked.png" "$LAST_SHOT.diff.png" \
      2>/dev/null
    bad "$1: the window does not show the skin ($LAST_DIFF pixels differ; see $LAST_SHOT," \
      "$LAST_SHOT.diff.png)"
  fi
}

# expect_shaped WHAT: the main window paints the skin inside its region (the square with
# corners rounded as CreateEllipticRgn rounds them) and nothing outside it, where DESKTOP (a
# screenshot taken before it opened, desktop_shot) must show through: a window shape on X11,
# the program's own transparency on Wayland.
expect_shaped() {
  local g painted wrong
  locate g geometry "$VM_WIN" "$1: the main window"
  next_shot
  shoot "${g[@]}" "$SHOT" || die "$1: no screenshot"
  convert "$DESKTOP" -crop "${g[2]}x${g[3]}+${g[0]}+${g[1]}" +repage "PNG24:$E2E_TMP/behind.png"
  read -r painted wrong _ <<<"$(region_report "$SHOT" "$E2E_TMP/behind.png" "$SKIN" "$E2E_TMP")"
  note "$1: outside the region $painted pixels painted, inside $wrong differ from the skin"
  [ "$painted" = 0 ] || bad "$1: $painted pixels outside the region are painted (see $SHOT)"
  [ "$wrong" = 0 ] || bad "$1: $wrong pixels inside the region are not the skin (see $SHOT)"
}

# alike A B: two cursor_shot records of the same cursor (pictures: at most 20 pixels apart).
alike() {
  cmp -s "$1" "$2" && return 0
  [ "$(compare -metric AE -fuzz 1% "$1" "$2" null: 2>&1 | cut -d' ' -f1)" -le 20 ] 2>/dev/null
}

# --- drops ---------------------------------------------------------------------------------

DRAG_PID=""
# drop_files FILE...: drags FILE... from a drag source (our stand-in for a file manager) onto
# the main window's middle and releases. The source goes to the screen's top-left corner
# where the session lets it be placed; it must not lie under the main window's middle.
drop_files() {
  stop_drag_source
  spawn drag_source "$DRAG_SOURCE" "$@"
  DRAG_PID=$SPAWNED
  DRAG_OUT=$SPAWN_OUT
  DRAG_WIN=$(find_window "$DRAG_PID" '^velmora drag source$')
  [ -n "$DRAG_WIN" ] || die "the drag source shows no window"
  local g d
  locate g geometry "$DRAG_WIN" "the drop: the drag source"
  locate d geometry "$VM_WIN" "the drop: the main window"
  if ((g[0] < 20 || g[0] > 60 || g[1] < 20 || g[1] > 60)) && place_window "$DRAG_WIN" 20 20; then
    in_corner() { locate g geometry "$DRAG_WIN" "the drop: the drag source" && ((g[0] < 100 && g[1] < 100)); }
    poll 20 in_corner || die "the drag source cannot be moved out of the way (it is at ${g[*]})"
  fi
  ((g[0] + g[2] <= d[0] + 100 || g[0] > d[0] + 100 || g[1] + g[3] <= d[1] + 100 ||
    g[1] > d[1] + 100)) || die "the drag source (${g[*]}) covers the main window's middle (${d[*]})"
  drag_from $((g[0] + g[2] / 2)) $((g[1] + g[3] / 2)) \
    $((d[0] + d[2] / 2 - g[0] - g[2] / 2)) $((d[1] + d[3] / 2 - g[1] - g[3] / 2))
}

stop_drag_source() {
  [ -n "$DRAG_PID" ] || return 0
  kill "$DRAG_PID" 2>/dev/null && wait "$DRAG_PID" 2>/dev/null
  DRAG_PID=""
}

# --- the dialog ------------------------------------------------------------------------------

# wait_dialog WHAT: sets DLG_WIN to the "Enter New Size" dialog and makes sure it has the
# keyboard focus, which it should take by itself.
wait_dialog() {
  DLG_WIN=$(find_window "$VM_PID" '^Enter New Size$')
  if [ -z "$DLG_WIN" ]; then
    local state="still running"
    has_ended "$VM_PID" && state="ended"
    die "$1: no window titled 'Enter New Size' of velmora (pid $VM_PID, $state) within" \
      "$(limit 20) s"
  fi
  if has window-manager && ! poll 50 is_active "$DLG_WIN"; then
    bad "$1: the dialog did not take the keyboard focus"
    activate "$DLG_WIN"
  fi
}

dialog_gone() { ! window_shown "$DLG_WIN"; }

# wait_dialog_gone WHAT
wait_dialog_gone() { poll 100 dialog_gone || die "$1: the dialog is still open"; }

# send_keys KEYS...: key combinations (`key`), or "type:TEXT" for `type_text`.
send_keys() {
  local k
  for k in "$@"; do
    case $k in
      type:*) type_text "${k#type:}" ;;
      *) key "$k" ;;
    esac
  done
}

# answer_dialog WHAT KEYS...: sends KEYS to the dialog, then waits for it to close.
answer_dialog() {
  local what=$1
  shift
  send_keys "$@"
  wait_dialog_gone "$what"
}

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
  poll 600 eval '! batch_running || has_ended "$VM_PID"' ||
    bad "$1: the batch was not over $(limit 60) s after the click"
  poll 200 has_ended "$VM_PID"
  for s in "${sources[@]}"; do
    out="${s%.jpg}_resized.jpg"
    [ -e "$out" ] || ended_early+=" $(basename "$out")"
  done
  [ -z "$ended_early" ] || bad "$1: the program ended before writing$ended_early"
  for s in "${sources[@]}"; do expect_image "${s%.jpg}_resized.jpg" "JPEG 800x450" "$1"; done
  expect_exit 1 "$1: close box during the batch"
}
