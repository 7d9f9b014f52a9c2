#!/usr/bin/env bash
# While a batch of large files is worked on, on sway: the program answers what the compositor
# asks of it (every configure acknowledged and every ping answered within 2 s; sway pings only
# when a client makes a toplevel, so the configures that a change of focus brings are what is
# asked during the batch), the cursor over the window is another than the idle one and the idle
# one again after, the window shows its skin after; a click on the close box during a batch ends
# the program with 1, but only once every output is written.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[ "${E2E_COMPOSITOR-}" = sway ] || die "run this test under tests/e2e/with-sway.sh"

# Forty large pictures: every check below happens while the batch still runs.
photo_batch 40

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
expect_skin "drop 1: after the batch"

note "drop 2: the close box clicked while the batch runs"
close_during_batch "drop 2"

stop_drag_source
finish
