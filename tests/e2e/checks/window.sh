#!/usr/bin/env bash
# The main window as it opens: 200 x 200 and unframed, the skin inside its rounded region and
# the desktop showing through outside it; centred where the program places it (X11; on Wayland
# the compositor places it). Whatever stands on the command line, Qt's own options included,
# changes none of it. The close box ends each run with 1.
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/base.sh"

argument_sets=(
  ""
  "--foo /etc/passwd -platform offscreen"
  "-qwindowgeometry 300x300+10+10 -qwindowtitle Other -style fusion"
  "-display :0 -reverse"
)

desktop_shot
for set in "${argument_sets[@]}"; do
  read -r -a args <<<"$set"
  what="velmora ${set:-(no arguments)}"
  note "$what"
  start_velmora "${args[@]}"
  locate g geometry "$VM_WIN" "$what: the main window"
  got=${g[*]}
  note "$what: window at $got, drawn as $(frame "$VM_WIN")"
  [ "${g[2]}x${g[3]}" = 200x200 ] || bad "$what: the window is ${g[2]}x${g[3]}, expected 200x200"
  if [ "$E2E_WINDOW_SYSTEM" = x11 ]; then
    [ "$got" = "$HOME_X $HOME_Y 200 200" ] ||
      bad "$what: window at x y w h = $got, expected $HOME_X $HOME_Y 200 200 (centred)"
  fi
  [ "$(frame "$VM_WIN")" = "$got" ] || bad "$what: the window is framed (drawn as $(frame "$VM_WIN"))"
  expect_skin "$what"
  expect_shaped "$what"

  click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
  expect_exit 1 "$what, close box"
done

finish
