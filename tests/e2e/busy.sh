#!/usr/bin/env bash
# While the New Size dialog is open, the window shows its skin where the dialog leaves it
# uncovered. While a batch of large files is worked on, the window stays alive without handling
# anything: every _NET_WM_PING is answered within 2 s, a window that covered ours and went away
# leaves the skin behind, the cursor over the window is the busy one (and the arrow again
# after), and a click on the close box ends the program with 1, but only once every output is
# written.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

has_window_manager || die "this test needs a window manager on $DISPLAY"
PROBE=${E2E_ARGS[0]-}
[ -x "$PROBE" ] || die "no X probe given (velmora_x_probe)"

# Forty large pictures: every check below happens while the batch still runs.
photo_batch 40

cursor_name() { "$PROBE" cursor; }
is_cursor() { [ "$(cursor_name)" = "$1" ]; }

start_velmora
read -r -a g <<<"$(geometry "$VM_WIN")"
pointer_to $((g[0] + 99)) $((g[1] + 99))
arrow=$(cursor_name)
note "cursor over the idle window: $arrow"

note "drop 1: pings, a window over ours and away again, the cursor"
drop_files "${sources[@]}"
wait_dialog "drop 1"
# While the dialog is open the window turns its paints away; where the dialog leaves it
# uncovered, it still shows its skin after another window came and went.
read -r -a g <<<"$(geometry "$VM_WIN")"
read -r -a d <<<"$(geometry "$DLG_WIN")"
top=$((d[1] + d[3] + 8 - g[1])) # the first row of ours below the dialog and its frame
if [ "$top" -le 180 ]; then
  "$PROBE" cover "${g[0]}" "${g[1]}" 200 200 300
  sleep 0.5
  rows=$((190 - top))
  shoot $((g[0] + 10)) $((g[1] + top)) 180 "$rows" "$E2E_TMP/below_dialog.png"
  convert "$SKIN" -crop "180x$rows+10+$top" +repage "PNG24:$E2E_TMP/skin_below_dialog.png"
  differ=$(compare -metric AE -fuzz 1% "$E2E_TMP/below_dialog.png" \
    "$E2E_TMP/skin_below_dialog.png" null: 2>&1 | cut -d' ' -f1)
  [ "$differ" = 0 ] || bad "drop 1: below the open dialog, $differ pixels are not the skin" \
    "(see $E2E_TMP/below_dialog.png)"
else
  note "the dialog covers the window: nothing of it to look at"
fi
answer_dialog "drop 1" Return
"$PROBE" ping "$VM_WIN" "$last_output" >"$E2E_TMP/ping.log" 2>&1 &
ping_pid=$!
E2E_PIDS+=("$ping_pid")
read -r -a g <<<"$(geometry "$VM_WIN")"
pointer_to $((g[0] + 99)) $((g[1] + 99))
sleep 0.3
busy_cursor=$(cursor_name)
note "cursor over the window during the batch: $busy_cursor"
"$PROBE" cover "${g[0]}" "${g[1]}" 200 200 300
# Within 1 s: the toolkit answers the exposure from the window's last frame.
poll 10 shows_skin "${g[0]}" "${g[1]}" ||
  bad "drop 1: after a window covered ours, it shows $LAST_DIFF pixels other than the skin" \
    "(see $LAST_SHOT)"
batch_running || bad "drop 1: the batch was over before the checks (make the files larger)"
wait "$ping_pid"
read -r _ sent _ answered _ before _ late _ worst <"$E2E_TMP/ping.log"
note "pings during the batch: $(cat "$E2E_TMP/ping.log")"
[ "${sent:-0}" -gt 0 ] || bad "drop 1: no ping was sent ($(cat "$E2E_TMP/ping.log"))"
[ "${late:-1}" -eq 0 ] || bad "drop 1: $late of $sent pings were not answered within 2 s"
[ "${before:-0}" -gt 0 ] || bad "drop 1: no ping was answered while the batch ran"
[ "$busy_cursor" != "$arrow" ] || bad "drop 1: the cursor during the batch is the idle one ($arrow)"
case ${busy_cursor%% *} in
  - | *watch* | *wait* | *progress* | *busy*) ;;
  *) bad "drop 1: the cursor during the batch is '$busy_cursor', not a busy one" ;;
esac
wait_file "$last_output" || bad "drop 1: the batch did not end within 30 s"
poll 50 is_cursor "$arrow" || bad "drop 1: the cursor after the batch is '$(cursor_name)', not $arrow"
expect_skin "drop 1: after the batch"

note "drop 2: the close box clicked while the batch runs"
close_during_batch "drop 2"

stop_drag_source
finish
