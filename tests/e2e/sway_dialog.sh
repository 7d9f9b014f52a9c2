#!/usr/bin/env bash
# The New Size dialog on sway, after a drop from a drag source on Qt's Wayland platform: it
# takes the focus, is floating, transient for the main window (xdg_toplevel.set_parent) and
# over it, and its own caption (sway draws none) shows the whole title and a close button only,
# and moves it.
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
[ "$(title_bar "$DLG_WIN" | cut -d' ' -f3)" = 0 ] ||
  bad "sway draws a title bar on the dialog too (border $(window_field "$DLG_WIN" 5))"
park_pointer
shoot "${d[@]}" "$E2E_TMP/dialog.png" || die "no screenshot of the dialog"
check_caption "$E2E_TMP/dialog.png" 0 0 "${d[2]}" "the dialog"
# Its caption moves it (sway's move, asked for by a press on the title).
want="$((d[0] + 150)) $((d[1] + 100)) ${d[2]} ${d[3]}"
drag_from $((d[0] + d[2] / 2)) $((d[1] + 10)) 150 100
dialog_at() { [ "$(geometry "$DLG_WIN")" = "$want" ]; }
poll 50 dialog_at ||
  bad "dragging the dialog's caption by (150, 100): dialog at '$(geometry "$DLG_WIN")'," \
    "expected $want"
answer_dialog "the dialog" Escape
sleep 0.5
[ "$(listing "$dir")" = "$originals" ] || bad "Escape changed the folder"

stop_drag_source
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box"
finish
