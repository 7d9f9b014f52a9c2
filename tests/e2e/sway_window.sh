#!/usr/bin/env bash
# The main window on sway: where sway puts it (floating, centred on the output, as it places
# every floating window), no frame or title bar, the skin inside its rounded region and the
# desktop outside it; a press and drag moves it (sway's move, asked for by the program); the
# close box gives 1 and a close through the compositor (`kill`, what its close key binding
# does) 18.
# shellcheck source=tests/e2e/sway_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/sway_lib.sh"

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

# press at (x, y) in window coordinates, drag by (dx, dy); the moves add up.
moves=(
  "100 150  100  50"
  "175  10  -60  40"
  " 99  99 -100 -80"
)
window_at() { [ "$(geometry "$VM_WIN")" = "$1 $2 200 200" ]; }
x=$HOME_X
y=$HOME_Y
for m in "${moves[@]}"; do
  read -r px py dx dy <<<"$m"
  x=$((x + dx))
  y=$((y + dy))
  what="press at ($px, $py), drag by ($dx, $dy)"
  note "$what"
  press_drag "$VM_WIN" "$px" "$py" "$dx" "$dy"
  poll 50 window_at "$x" "$y" || bad "$what: window at $(geometry "$VM_WIN"), expected $x $y 200 200"
done
grep -q -- '-> xdg_toplevel@[0-9]*\.move(' "$VM_ERR" ||
  bad "the program never asked sway to move the window (no xdg_toplevel.move)"

note "close box -> 1"
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box"

note "close through the compositor -> 18"
start_velmora
sway "[con_id=$VM_WIN] kill"
expect_exit 18 "close through the compositor"

finish
