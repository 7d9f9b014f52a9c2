#!/usr/bin/env bash
# The ways to end the program and their exit codes: a click anywhere in the close hot spot
# (x 176-194, y 6-19, its corners included) gives 1; a close by the system (Alt+F4 through the
# window manager) gives 18.
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

has_window_manager || die "these cases need a window manager on $DISPLAY"

# how               expected exit code
cases=(
  "click 185 12     1"
  "click 176 6      1"
  "click 194 6      1"
  "click 176 19     1"
  "click 194 19     1"
  "alt+F4           18"
)

for c in "${cases[@]}"; do
  read -r -a f <<<"$c"
  what=${f[*]:0:${#f[@]}-1}
  expected=${f[-1]}
  note "$what -> $expected"
  start_velmora
  case ${f[0]} in
    click) click_window "$VM_WIN" "${f[1]}" "${f[2]}" ;;
    alt+F4)
      activate "$VM_WIN"
      poll 50 is_active "$VM_WIN" || bad "$what: the window cannot be given the focus"
      xdotool key alt+F4
      ;;
  esac
  expect_exit "$expected" "$what"
done

finish
