#!/usr/bin/env bash
# While a batch of large files is worked on, the window stays alive without handling anything:
# what the session asks of it is answered in time (X11: every _NET_WM_PING within 2 s; Wayland:
# every ping and configure, which a click on the window and a change of focus bring), the
# cursor over the window is another (the busy one) and the idle one again after, the window
# shows its skin after; on X11 a window that covered ours and went away leaves the skin behind,
# and so does the open dialog where it leaves the window uncovered. A click on the close box
# during a batch ends the program with 1, but only once every output is written.
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/base.sh"

PROBE=${VELMORA_X_PROBE-}
[ "$E2E_WINDOW_SYSTEM" != x11 ] || [ -x "$PROBE" ] || die "VELMORA_X_PROBE names no X probe"

# Forty large pictures: every check below happens while the batch still runs.
photo_batch 40

# x11_covered_skin: the window shows its skin within 1 s after a window covered it.
x11_covered_skin() {
  "$PROBE" cover "${g[0]}" "${g[1]}" 200 200 300
  poll 10 shows_skin "${g[0]}" "${g[1]}" ||
    bad "drop 1: after a window covered ours, it shows $LAST_DIFF pixels other than the skin" \
      "(see $LAST_SHOT)"
}

# x11_skin_below_dialog: while the dialog is open the window turns its paints away; where the
# dialog leaves it uncovered, it still shows its skin after another window came and went.
x11_skin_below_dialog() {
  local d top rows differ
  locate d frame "$DLG_WIN" "drop 1: the dialog"
  top=$((d[1] + d[3] - g[1])) # the first row of ours below the dialog
  if [ "$top" -gt 180 ]; then
    note "the dialog covers the window: nothing of it to look at"
    return
  fi
  ((top >= 10)) || top=10
  "$PROBE" cover "${g[0]}" "${g[1]}" 200 200 300
  pause 0.5
  rows=$((190 - top))
  shoot $((g[0] + 10)) $((g[1] + top)) 180 "$rows" "$E2E_TMP/below_dialog.png"
  convert "$SKIN" -crop "180x$rows+10+$top" +repage "PNG24:$E2E_TMP/skin_below_dialog.png"
  differ=$(compare -metric AE -fuzz 1% "$E2E_TMP/below_dialog.png" \
    "$E2E_TMP/skin_below_dialog.png" null: 2>&1 | cut -d' ' -f1)
  [ "$differ" = 0 ] || bad "drop 1: below the open dialog, $differ pixels are not the skin" \
    "(see $E2E_TMP/below_dialog.png)"
}

# wayland_asked: configures and pings sent to the program since line $mark of its log.
wayland_asked() { tail -n +"$mark" "$VM_LOG" | grep -c ' xdg_surface@[0-9]*\.configure(\| xdg_wm_base@[0-9]*\.ping('; }
wayland_all_answered() { [ "$(wayland_asked)" -gt 0 ] && [ -z "$(unanswered "$VM_LOG" "$mark")" ]; }

start_velmora
locate g geometry "$VM_WIN" "the idle window"
mx=$((g[0] + 99)) my=$((g[1] + 99))
cursor_shot "$mx" "$my" "$E2E_TMP/cursor.idle" || die "no picture of the cursor"
[ "$E2E_WINDOW_SYSTEM" != x11 ] || note "cursor over the idle window: $(cat "$E2E_TMP/cursor.idle")"

note "drop 1: what the session asks during the batch, the cursor"
drop_files "${sources[@]}"
wait_dialog "drop 1"
[ "$E2E_WINDOW_SYSTEM" != x11 ] || x11_skin_below_dialog
mark=$(($(wc -l <"$VM_LOG") + 1))
answer_dialog "drop 1" Return
if [ "$E2E_WINDOW_SYSTEM" = x11 ]; then
  "$PROBE" ping "$VM_WIN" "$last_output" >"$E2E_TMP/ping.log" 2>&1 &
  ping_pid=$!
  E2E_PIDS+=("$ping_pid")
fi
cursor_shot "$mx" "$my" "$E2E_TMP/cursor.busy" || die "no picture of the cursor"
if [ "$E2E_WINDOW_SYSTEM" = x11 ]; then
  x11_covered_skin
else
  # A click on the window (a compositor checks then that the client is alive), away to the drag
  # source's window and back (a configure each way).
  click_window "$VM_WIN" 99 99
  activate "$DRAG_WIN"
  pause 0.2
  activate "$VM_WIN"
  poll 20 wayland_all_answered ||
    bad "drop 1: of $(wayland_asked) configures and pings sent during the batch, not answered" \
      "within 2 s: $(unanswered "$VM_LOG" "$mark" | tr '\n' ' ')"
fi
batch_running || bad "drop 1: the batch was over before the checks (make the files larger)"
if [ "$E2E_WINDOW_SYSTEM" = x11 ]; then
  wait "$ping_pid"
  read -r _ sent _ _ _ before _ late _ _ <"$E2E_TMP/ping.log"
  note "pings during the batch: $(cat "$E2E_TMP/ping.log")"
  [ "${sent:-0}" -gt 0 ] || bad "drop 1: no ping was sent ($(cat "$E2E_TMP/ping.log"))"
  [ "${late:-1}" -eq 0 ] || bad "drop 1: $late of $sent pings were not answered within 2 s"
  [ "${before:-0}" -gt 0 ] || bad "drop 1: no ping was answered while the batch ran"
  busy_cursor=$(cat "$E2E_TMP/cursor.busy")
  note "cursor over the window during the batch: $busy_cursor"
  case ${busy_cursor%% *} in
    - | *watch* | *wait* | *progress* | *busy*) ;;
    *) bad "drop 1: the cursor during the batch is '$busy_cursor', not a busy one" ;;
  esac
else
  expect_written "$last_output" "drop 1: the batch's last copy"
  pings=$(ping_report "$mark" "$(wc -l <"$VM_LOG")")
  note "drop 1: $(wayland_asked) configures and pings during the batch; the pings: $pings"
  read -r _ _ _ _ _ late _ _ <<<"$pings"
  [ "$late" -eq 0 ] || bad "drop 1: $late pings during the batch were answered late or never"
fi
alike "$E2E_TMP/cursor.busy" "$E2E_TMP/cursor.idle" &&
  bad "drop 1: the cursor during the batch is the idle one (see $E2E_TMP/cursor.busy)"
expect_written "$last_output" "drop 1: the batch's last copy"
cursor_is_idle() { cursor_shot "$mx" "$my" "$E2E_TMP/cursor.after" && alike "$E2E_TMP/cursor.after" "$E2E_TMP/cursor.idle"; }
poll 50 cursor_is_idle || bad "drop 1: the cursor after the batch is not the idle one (see $E2E_TMP/cursor.after)"
expect_skin "drop 1: after the batch"

note "drop 2: the close box clicked while the batch runs"
close_during_batch "drop 2"

stop_drag_source
finish
