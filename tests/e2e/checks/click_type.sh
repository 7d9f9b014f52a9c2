#!/usr/bin/env bash
# A click on the main window while the New Size dialog is open leaves the keyboard with the
# dialog and the dialog over the main window: "5" and Enter typed after the click answer the
# dialog (Width 5) as they do without the click. The main window is disabled while the dialog
# is open, and a disabled window passes its activation on to the popup it owns.
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/base.sh"

dir=$E2E_TMP/click
mkdir -p "$dir"
convert -size 1024x768 gradient:navy-orange "$dir/photo.jpg" || die "could not make a picture"
output=$dir/photo_resized.jpg
# expect_dialog_on_top WHAT: where the dialog's frame lies over the main window, the screen
# shows the dialog, not the skin.
expect_dialog_on_top() {
  local ox oy ow oh
  ox=$((f[0] > g[0] ? f[0] : g[0]))
  oy=$((f[1] > g[1] ? f[1] : g[1]))
  ow=$(((f[0] + f[2] < g[0] + g[2] ? f[0] + f[2] : g[0] + g[2]) - ox))
  oh=$(((f[1] + f[3] < g[1] + g[3] ? f[1] + f[3] : g[1] + g[3]) - oy))
  if ((ow <= 0 || oh <= 0)); then
    note "$1: the dialog does not lie over the main window"
    return
  fi
  next_shot
  shoot "$ox" "$oy" "$ow" "$oh" "$SHOT" || die "no screenshot"
  convert "$SKIN" -crop "${ow}x${oh}+$((ox - g[0]))+$((oy - g[1]))" +repage "PNG24:$E2E_TMP/skin_part.png"
  local skin_pixels
  skin_pixels=$(compare -metric AE -fuzz 1% "$SHOT" "$E2E_TMP/skin_part.png" null: 2>&1 | cut -d' ' -f1)
  ((skin_pixels > ow * oh / 2)) ||
    bad "$1: the main window shows over the dialog (${ow}x$oh of the dialog's frame over it, see $SHOT)"
}

# how the dialog is answered             | the output
cases=(
  "no click                               | JPEG 5x3"
  "click the main window                  | JPEG 5x3"
)

start_velmora
for c in "${cases[@]}"; do
  IFS='|' read -r how want <<<"$c"
  read -r how <<<"$how"
  read -r want <<<"$want"
  note "$how, then 5 and Enter"
  rm -f "$output"
  drop_files "$dir/photo.jpg"
  wait_dialog "$how"
  locate g geometry "$VM_WIN" "$how: the main window"
  locate f frame "$DLG_WIN" "$how: the dialog"
  note "$how: the dialog drawn at ${f[*]}, the main window at ${g[*]}"
  if [ "$how" != "no click" ]; then
    click_beside_dialog "$how"
    at=$CLICKED_AT
    pause 0.5
    # Where the compositor declines to activate it (sway), the program shows the dialog anew:
    # another window, maybe elsewhere.
    DLG_WIN=$(find_window "$VM_PID" '^Enter New Size$') || die "$how: the dialog is gone"
    locate f frame "$DLG_WIN" "$how (at $at): the dialog shown anew"
    poll 20 is_active "$DLG_WIN" || bad "$how (at $at): the dialog lost the keyboard focus"
    expect_dialog_on_top "$how (at $at)"
  fi
  type_text 5
  key Return
  if ! poll 50 dialog_gone; then
    bad "$how: 5 and Enter did not reach the dialog, which is still open"
    activate "$DLG_WIN"
    key Escape
    wait_dialog_gone "$how: Escape after activating it"
    continue
  fi
  expect_written "$output" "$how"
  expect_image "$output" "$want" "$how"
done

stop_drag_source
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box"
finish
