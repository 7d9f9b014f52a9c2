#!/usr/bin/env bash
# The New Size dialog on sway, after a drop from a drag source on Qt's Wayland platform: it
# takes the focus, is floating, transient for the main window (xdg_toplevel.set_parent) and
# over it, takes sway's title bar (xdg-decoration), which shows the whole title and moves it;
# a click on the main window leaves the keyboard with the dialog and the dialog on top.
# The drops and their outputs are drop.sh's, run on sway too.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[ "${E2E_COMPOSITOR-}" = sway ] || die "run this test under tests/e2e/with-sway.sh"

dir="$E2E_TMP/holiday pics ü"
mkdir -p "$dir"
convert -size 300x500 gradient:red-white "$dir/café ünï.png" || die "could not make a picture"
originals=$(listing "$dir")

park_pointer
start_velmora
drop_files "$dir/café ünï.png"
wait_dialog "the dialog"
DLG=$(toplevel "Enter New Size")
expect_transient "the dialog"
[ "$(window_field "$DLG_WIN" 3)" = 1 ] || bad "sway does not float the dialog"
read -r -a g <<<"$(geometry "$VM_WIN")"
read -r -a d <<<"$(geometry "$DLG_WIN")"
note "dialog at ${d[*]} (x y w h), border $(window_field "$DLG_WIN" 5), main window at ${g[*]}"
((d[0] < g[0] + g[2] && g[0] < d[0] + d[2] && d[1] < g[1] + g[3] && g[1] < d[1] + d[3])) ||
  bad "the dialog (${d[*]}) is not over the main window (${g[*]})"
read -r -a t <<<"$(title_bar "$DLG_WIN")"
[ "${t[2]:-0}" -gt 0 ] ||
  bad "sway draws no title bar on the dialog (border $(window_field "$DLG_WIN" 5))"
park_pointer
if [ "${t[2]:-0}" -gt 0 ]; then
  shoot "${t[@]}" "$E2E_TMP/title_bar.png" || die "no screenshot of the title bar"
  convert "$E2E_TMP/title_bar.png" -scale 400% -colorspace gray "$E2E_TMP/title_bar_4x.png"
  text=$(tesseract "$E2E_TMP/title_bar_4x.png" - --psm 7 2>/dev/null | tr -s ' \n' ' ')
  note "the dialog: sway's title bar reads '$text'"
  [[ $text == *"Enter New Size"* ]] ||
    bad "the dialog: sway's title bar does not show the whole title (see $E2E_TMP/title_bar.png)"
fi
# The title bar moves it (sway's move).
want="$((d[0] + 150)) $((d[1] + 100)) ${d[2]} ${d[3]}"
drag_from $((d[0] + d[2] / 2)) $((${t[1]:-d[1]} + ${t[3]:-20} / 2)) 150 100
dialog_at() { [ "$(geometry "$DLG_WIN")" = "$want" ]; }
poll 50 dialog_at ||
  bad "dragging the dialog's caption by (150, 100): dialog at '$(geometry "$DLG_WIN")'," \
    "expected $want"
# A click on the (disabled) main window: sway focuses and raises it, and declines the
# activation the program then asks for the dialog (it only marks it urgent), so the program
# shows the dialog anew, which sway focuses and puts on top, in the middle of the screen.
read -r -a g <<<"$(geometry "$VM_WIN")"
read -r -a d <<<"$(geometry "$DLG_WIN")"
click_window "$VM_WIN" 100 195
focused_dialog() {
  windows | awk -v pid="$VM_PID" '$2 == pid && $4 == 1' | grep -q '| Enter New Size$'
}
poll 30 focused_dialog || bad "after a click on the main window the dialog has not the focus"
DLG_WIN=$(find_window "$VM_PID" '^Enter New Size$')
read -r -a d <<<"$(geometry "$DLG_WIN")"
note "after the click: dialog at ${d[*]}, main window at ${g[*]}"
answer_dialog "the dialog" Escape
sleep 0.5
[ "$(listing "$dir")" = "$originals" ] || bad "Escape changed the folder"

stop_drag_source
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box"
finish
