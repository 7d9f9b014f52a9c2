#!/usr/bin/env bash
# The ways to end the program and their exit codes: a click anywhere in the close hot spot
# (x 176-194, y 6-19, its corners included) gives 1; a close by the system (the compositor's or
# window manager's own close, Alt+F4 where that is its key) gives 18.
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/base.sh"

# how               expected exit code
cases=(
  "click 185 12     1"
  "click 176 6      1"
  "click 194 6      1"
  "click 176 19     1"
  "click 194 19     1"
  "close            18"
)

for c in "${cases[@]}"; do
  read -r -a f <<<"$c"
  what=${f[*]:0:${#f[@]}-1}
  expected=${f[-1]}
  note "$what -> $expected"
  start_velmora
  case ${f[0]} in
    click) click_window "$VM_WIN" "${f[1]}" "${f[2]}" ;;
    close) close_window "$VM_WIN" || bad "$what: the session did not close the window" ;;
  esac
  expect_exit "$expected" "$what"
done

finish
