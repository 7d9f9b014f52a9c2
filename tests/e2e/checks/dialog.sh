#!/usr/bin/env bash
# The New Size dialog as a drop opens it: it takes the keyboard by itself and is transient for
# the main window; on Wayland its title bar, whoever draws it, shows the whole title, and
# where the program draws it (client-caption: mutter) a close button only; sway draws no
# buttons, KWin's Breeze minimise and close (on X11 the window manager draws it from the hints
# dialog_frame.sh checks); it moves by its title bar. Then its keys, one drop each: Escape
# cancels, Enter is OK, Tab walks the boxes in their order (Width, Height, the ratio box, OK,
# Cancel), Space ticks and unticks the ratio box, Enter on Cancel cancels.
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/base.sh"

dir="$E2E_TMP/dialog ü"
mkdir -p "$dir"
source="$dir/landscape ß.jpg"
output="$dir/landscape ß_resized.jpg"
convert -size 1024x768 gradient:navy-orange "$source" || die "could not make a picture"

# keys after the dialog opens           | the output, "none" for none
cases=(
  "Escape                               | none"
  "Return                               | JPEG 800x600"
  "ctrl+a type:640 Return               | JPEG 640x480"
  "Tab ctrl+a type:300 Tab space Return | JPEG 800x300"
  "Tab Tab space space Return           | JPEG 800x600"
  "Tab Tab Tab Return                   | JPEG 800x600"
  "Tab Tab Tab Tab Return               | none"
)

# frame_at X Y W H: the dialog is drawn there.
frame_at() { [ "$(frame "$DLG_WIN")" = "$*" ]; }

start_velmora
note "the dialog"
drop_files "$source"
wait_dialog "the dialog"
locate f frame "$DLG_WIN" "the dialog"
locate g geometry "$VM_WIN" "the dialog: the main window"
note "the dialog at $(geometry "$DLG_WIN"), drawn as ${f[*]}; the main window at ${g[*]}"
if [ "$E2E_WINDOW_SYSTEM" = x11 ]; then
  owner=$(xprop -id "$DLG_WIN" WM_TRANSIENT_FOR | sed -n 's/.*# //p')
  [ "$((owner))" = "$((VM_WIN))" ] || bad "the dialog is transient for '$owner', not the main window"
else
  expect_wayland_transient "the dialog"
  next_shot
  shoot "${f[@]}" "$SHOT" || die "no screenshot of the dialog"
  [ -z "${VELMORA_DIALOG_SHOT-}" ] || cp "$SHOT" "$VELMORA_DIALOG_SHOT"
  # The compositor's own title bar where it offers one (xdg-decoration: sway, KWin).
  if has client-caption; then
    check_caption "$SHOT" 0 0 "${f[2]}" "the dialog"
  else
    check_caption "$SHOT" 0 0 "${f[2]}" "the dialog" title
  fi
fi
# Its title bar moves it (the compositor's move, from a press on the title).
want="$((f[0] + 150)) $((f[1] + 100)) ${f[2]} ${f[3]}"
drag_from $((f[0] + f[2] / 2)) $((f[1] + 10)) 150 100
poll 50 frame_at "$want" ||
  bad "dragging the dialog's title bar by (150, 100): drawn as '$(frame "$DLG_WIN")', expected $want"

first=1
for c in "${cases[@]}"; do
  IFS='|' read -r keys want <<<"$c"
  read -r -a keys <<<"$keys"
  read -r want <<<"$want"
  what="keys ${keys[*]}"
  note "$what -> $want"
  if [ "$first" -eq 0 ]; then
    drop_files "$source"
    wait_dialog "$what"
  fi
  first=0
  answer_dialog "$what" "${keys[@]}"
  if [ "$want" = none ]; then
    pause 0.5
    [ ! -e "$output" ] || bad "$what: $(basename "$output") was written"
  else
    expect_written "$output" "$what"
    expect_image "$output" "$want" "$what"
  fi
  rm -f "$output"
done

stop_drag_source
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box"
finish
