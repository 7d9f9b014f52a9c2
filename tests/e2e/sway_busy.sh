#!/usr/bin/env bash
# While a batch of large files is worked on, on sway: the program answers what the compositor
# asks of it (every configure acknowledged and every ping answered within 2 s; sway pings only
# when a client makes a toplevel, so the configures that a change of focus brings are what is
# asked during the batch), the cursor over the window is another than the idle one and the idle
# one again after, the window shows its skin after; a click on the close box during a batch ends
# the program with 1, but only once every output is written.
# shellcheck source=tests/e2e/sway_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/sway_lib.sh"

# Forty pictures of 5120 x 2880 full of detail: some seconds of work, so that every check
# below happens while the batch still runs. One is made; the others are links to it.
COUNT=40
dir="$E2E_TMP/photos"
mkdir -p "$dir"
convert -size 5120x2880 xc:gray +noise Random -quality 90 "$dir/photo1.jpg" ||
  die "could not make the pictures"
sources=("$dir/photo1.jpg")
for ((i = 2; i <= COUNT; i++)); do
  ln "$dir/photo1.jpg" "$dir/photo$i.jpg" || die "could not link photo$i.jpg"
  sources+=("$dir/photo$i.jpg")
done
last_output="$dir/photo${COUNT}_resized.jpg"
batch_running() { [ ! -e "$last_output" ]; }

# cursor_shot FILE: the pointer put at the window's centre, the 48 x 48 pixels around it.
cursor_shot() {
  local g
  read -r -a g <<<"$(geometry "$VM_WIN")"
  pointer_to $((g[0] + 99)) $((g[1] + 99))
  sleep 0.2
  shoot $((g[0] + 75)) $((g[1] + 75)) 48 48 "$1"
}
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" = 0 ]; }
is_idle_cursor() { cursor_shot "$E2E_TMP/cursor.now.png" && same_picture "$E2E_TMP/cursor.now.png" "$1"; }

park_pointer
start_velmora
cursor_shot "$E2E_TMP/cursor.idle.png" || die "no screenshot"

note "drop 1: what sway asks during the batch, the cursor"
drop_files "${sources[@]}"
wait_dialog "drop 1"
answer_dialog "drop 1" Return
mark=$(($(wc -l <"$VM_ERR") + 1))
cursor_shot "$E2E_TMP/cursor.busy.png" || die "no screenshot"
# Away to the drag source's window and back: two configures (activated, then not) each way.
activate "$DRAG_WIN"
sleep 0.2
activate "$VM_WIN"
asked() { tail -n +"$mark" "$VM_ERR" | grep -c ' xdg_surface@[0-9]*\.configure(\| xdg_wm_base@[0-9]*\.ping('; }
all_answered() { [ "$(asked)" -gt 0 ] && [ -z "$(unanswered "$mark")" ]; }
poll 20 all_answered ||
  bad "drop 1: of $(asked) configures and pings sent during the batch, not answered within 2 s:" \
    "$(unanswered "$mark" | tr '\n' ' ')"
batch_running || bad "drop 1: the batch was over before the checks (make the files larger)"
note "drop 1: during the batch sway sent $(asked) configures and pings;" \
  "$(tail -n +"$mark" "$VM_ERR" | grep -c ' xdg_wm_base@[0-9]*\.ping(') of them pings"
same_picture "$E2E_TMP/cursor.busy.png" "$E2E_TMP/cursor.idle.png" &&
  bad "drop 1: the cursor during the batch is the idle one (see $E2E_TMP/cursor.busy.png)"
wait_file "$last_output" || bad "drop 1: the batch did not end within 30 s"
poll 50 is_idle_cursor "$E2E_TMP/cursor.idle.png" ||
  bad "drop 1: the cursor after the batch is not the idle one (see $E2E_TMP/cursor.now.png)"
read -r -a g <<<"$(geometry "$VM_WIN")"
[ ${#g[@]} -eq 4 ] || die "drop 1: the main window is gone"
park_pointer
poll 50 shows_skin "${g[0]}" "${g[1]}" ||
  bad "drop 1: after the batch, $LAST_DIFF pixels of the window are not the skin (see $LAST_SHOT)"

note "drop 2: the close box clicked while the batch runs"
rm -f "$dir"/*_resized.jpg
drop_files "${sources[@]}"
wait_dialog "drop 2"
answer_dialog "drop 2" Return
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
batch_running || bad "drop 2: the batch was over before the click"
has_ended "$VM_PID" && bad "drop 2: the program ended at once, with its batch under way"
while ! has_ended "$VM_PID" && ! [ -e "$last_output" ]; do sleep 0.05; done
poll 200 has_ended "$VM_PID"
ended_early=""
for s in "${sources[@]}"; do
  [ -e "${s%.jpg}_resized.jpg" ] || ended_early+=" $(basename "${s%.jpg}_resized.jpg")"
done
[ -z "$ended_early" ] || bad "drop 2: the program ended before writing$ended_early"
for s in "${sources[@]}"; do expect_image "${s%.jpg}_resized.jpg" "JPEG 800x450" "drop 2"; done
expect_exit 1 "close box during the batch"

stop_drag_source
finish
