#!/usr/bin/env bash
# Pressing anywhere outside the close hot spot and dragging moves the window with the pointer,
# the hot spot's very neighbours included. Run with a window manager (its move), with --bare on
# a server without one (the program moves the window itself), and on sway (sway_lib.sh).
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

if [ "${E2E_ARGS[0]-}" = "--bare" ]; then
  has_window_manager && die "--bare: a window manager runs on $DISPLAY"
  mode="without a window manager"
else
  has_window_manager || die "no window manager on $DISPLAY (use --bare for that case)"
  mode="with $(window_manager_name)"
fi

# press at (x, y) in window coordinates, then drag by (dx, dy); the moves add up, and stay
# clear of the screen's edges, where a manager may make windows stick.
moves=(
  "100 150  100  50"
  "175  10  -60  40"
  "195  10   30 -20"
  "180  20   20 -50"
  "180   5  -40 -30"
  " 99  99 -100 -80"
)

window_at() { [ "$(geometry "$VM_WIN")" = "$1 $2 200 200" ]; }

start_velmora
x=$HOME_X
y=$HOME_Y
for m in "${moves[@]}"; do
  read -r px py dx dy <<<"$m"
  x=$((x + dx))
  y=$((y + dy))
  what="$mode: press at ($px, $py), drag by ($dx, $dy)"
  note "$what"
  press_drag "$VM_WIN" "$px" "$py" "$dx" "$dy"
  if ! poll 50 window_at "$x" "$y"; then
    bad "$what: window at $(geometry "$VM_WIN"), expected $x $y 200 200"
    read -r x y _ <<<"$(geometry "$VM_WIN")"
  fi
  kill -0 "$VM_PID" 2>/dev/null || die "$what: velmora ended"
done

expect_skin "$mode: after the moves"
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "$mode: close box after the moves"

finish
