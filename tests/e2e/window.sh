#!/usr/bin/env bash
# The main window as it opens: centred, 200 x 200, no frame, rounded corners, the skin on its
# face; whatever stands on the command line, Qt's own options included, changes none of it.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

argument_sets=(
  ""
  "--foo /etc/passwd -platform offscreen"
  "-qwindowgeometry 300x300+10+10 -qwindowtitle Other -style fusion"
  "-display :0 -reverse"
)

for set in "${argument_sets[@]}"; do
  read -r -a args <<<"$set"
  what="velmora ${set:-(no arguments)}"
  note "$what"
  start_velmora "${args[@]}"

  got=$(geometry "$VM_WIN")
  [ "$got" = "$HOME_X $HOME_Y 200 200" ] ||
    bad "$what: window at x y w h = $got, expected $HOME_X $HOME_Y 200 200"
  extents=$(xprop -id "$VM_WIN" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p')
  [ -z "$extents" ] || [ "$extents" = "0, 0, 0, 0" ] ||
    bad "$what: the window manager frames it (frame extents $extents)"

  expect_skin "$what"
  expect_rounded "$HOME_X" "$HOME_Y" "$what"

  click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
  expect_exit 1 "$what, close box"
done

finish
