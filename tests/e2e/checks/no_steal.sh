#!/usr/bin/env bash
# The program never takes the keyboard from another program. With the New Size dialog open and
# the main window clicked once (which hands its activation to the dialog), another program's
# window (the drag source) is given the focus; a key then typed, on a keyboard that stays
# attached all along, goes to that window: the dialog neither takes the focus back nor comes
# up over it, and keeps what it held (Enter, once the user goes back to it, gives 800 x 600).
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/base.sh"

dir=$E2E_TMP/steal
mkdir -p "$dir"
convert -size 1024x768 gradient:navy-orange "$dir/photo.jpg" || die "could not make a picture"
output=$dir/photo_resized.jpg

# the drag source printed "key: TEXT" for a key given to it
got_key() { grep -qx "key: $1" "$DRAG_OUT"; }

start_velmora
drop_files "$dir/photo.jpg"
wait_dialog "the dialog"
click_beside_dialog "a click on the main window"
pause 1
DLG_WIN=$(find_window "$VM_PID" '^Enter New Size$') || die "the dialog is gone after the click"
poll 20 is_active "$DLG_WIN" || bad "after the click (at $CLICKED_AT) the dialog does not have the focus"

activate "$DRAG_WIN"
poll 50 is_active "$DRAG_WIN" || die "the other program's window does not take the focus"
pause 1
is_active "$DRAG_WIN" || bad "the other program's window lost the focus before a key was typed"
type_held 7
poll 50 got_key 7 || bad "the key 7 did not reach the other program's window (it printed: $(grep '^key' "$DRAG_OUT" | tr '\n' ' '))"
pause 1
is_active "$DRAG_WIN" || bad "after the key the other program's window no longer has the focus"
dialog=$(find_window "$VM_PID" '^Enter New Size$') || die "the dialog is gone"
is_active "$dialog" && bad "after the key the dialog has the focus"
[ "$dialog" = "$DLG_WIN" ] || bad "the dialog was shown anew ($dialog, before $DLG_WIN) after the other program took the focus"

note "back to the dialog: Enter"
activate "$dialog"
poll 50 is_active "$dialog" || die "the dialog does not take the focus back"
DLG_WIN=$dialog
answer_dialog "Enter in the dialog" Return
wait_file "$output" || bad "no $(basename "$output") after 30 s"
expect_image "$output" "JPEG 800x600" "the dialog's answer"

stop_drag_source
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box"
finish
