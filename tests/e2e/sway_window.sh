#!/usr/bin/env bash
# The main window on sway: where sway puts it (floating, centred on the output, as it places
# every floating window), no frame or title bar, the skin inside its rounded region and the
# desktop outside it; the close box gives 1 and a close through the compositor (`kill`, what
# its close key binding does) 18. The moves are move.sh's, run on sway too.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
[ "${E2E_COMPOSITOR-}" = sway ] || die "run this test under tests/e2e/with-sway.sh"

park_pointer
shoot "$HOME_X" "$HOME_Y" 200 200 "$E2E_TMP/desktop.png" || die "no screenshot of the desktop"

note "as it opens"
start_velmora
got=$(geometry "$VM_WIN")
[ "$got" = "$HOME_X $HOME_Y 200 200" ] ||
  bad "window at x y w h = $got, expected $HOME_X $HOME_Y 200 200 (centred)"
read -r -a bar <<<"$(title_bar "$VM_WIN")"
border=$(window_field "$VM_WIN" 5)
[ "${bar[2]}" = 0 ] && [[ $border == csd || $border == none ]] ||
  bad "sway frames the window (border $border, title bar ${bar[*]})"
expect_shaped "$E2E_TMP/desktop.png" "$HOME_X" "$HOME_Y" "as it opens"

note "close box -> 1"
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box"

note "close through the compositor -> 18"
start_velmora
sway "[con_id=$VM_WIN] kill"
expect_exit 18 "close through the compositor"

finish
