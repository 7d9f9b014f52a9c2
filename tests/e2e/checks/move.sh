#!/usr/bin/env bash
# Pressing anywhere outside the close hot spot and dragging moves the window with the pointer,
# the hot spot's very neighbours included: the compositor's or window manager's move, or, in a
# session without a window manager (x11-bare), the program's own.
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/base.sh"

# press at (x, y) in window coordinates, then drag by (dx, dy); the moves add up, and stay
# clear of the screen's edges, where a compositor may make windows stick. The first one takes
# the window from wherever the session placed it to 512,334.
moves=(
  "100 150  to-middle"
  "175  10  -60  40"
  "195  10   30 -20"
  "180  20   20 -50"
  "180   5  -40 -30"
  " 99  99 -100 -80"
)

window_at() { [ "$(geometry "$VM_WIN")" = "$1 $2 200 200" ]; }

start_velmora
locate g geometry "$VM_WIN" "the main window"
x=${g[0]} y=${g[1]}
for m in "${moves[@]}"; do
  read -r px py dx dy <<<"$m"
  [ "$dx" != to-middle ] || { dx=$((512 - x)) dy=$((334 - y)); }
  x=$((x + dx))
  y=$((y + dy))
  what="press at ($px, $py), drag by ($dx, $dy)"
  note "$what"
  press_drag "$VM_WIN" "$px" "$py" "$dx" "$dy"
  if ! poll 50 window_at "$x" "$y"; then
    bad "$what: window at $(geometry "$VM_WIN"), expected $x $y 200 200"
    locate g geometry "$VM_WIN" "$what: the main window"
    x=${g[0]} y=${g[1]}
  fi
  has_ended "$VM_PID" && die "$what: velmora ended"
done

expect_skin "after the moves"
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box after the moves"

finish
