#!/usr/bin/env bash
# The New Size dialog's frame as the window manager is asked for it: a fixed size, a close
# button and no minimise or maximise (the Motif hints), modal, transient for the main window.
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/base.sh"

start_velmora
convert -size 64x48 xc:red "$E2E_TMP/red.jpg"
drop_files "$E2E_TMP/red.jpg"
wait_dialog "drop"

# _MOTIF_WM_HINTS: flags, functions, decorations, ...
read -r -a mwm <<<"$(xprop -id "$DLG_WIN" _MOTIF_WM_HINTS | sed -n 's/.* = //p' | tr -d ,)"
[ ${#mwm[@]} -ge 3 ] || bad "no Motif hints on the dialog"
functions=$((mwm[1])) decorations=$((mwm[2]))
# Motif bits: functions ALL 1, MINIMIZE 8, MAXIMIZE 16, CLOSE 32; decorations ALL 1,
# MINIMIZE 32, MAXIMIZE 64.
((functions & 1)) && bad "the dialog's hints allow every function"
((functions & (8 | 16))) && bad "the dialog's hints allow minimising or maximising ($functions)"
((functions & 32)) || bad "the dialog's hints do not allow closing ($functions)"
((decorations & (1 | 32 | 64))) &&
  bad "the dialog's hints ask for minimise or maximise buttons ($decorations)"

hints=$(xprop -id "$DLG_WIN" WM_NORMAL_HINTS)
min=$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
max=$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
[ -n "$min" ] && [ "$min" = "$max" ] || bad "the dialog is not of fixed size (min '$min', max '$max')"

xprop -id "$DLG_WIN" _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL ||
  bad "the dialog is not marked modal"
owner=$(xprop -id "$DLG_WIN" WM_TRANSIENT_FOR | sed -n 's/.*# //p')
[ "$((owner))" = "$((VM_WIN))" ] || bad "the dialog is transient for '$owner', not the main window"

answer_dialog "drop" Escape
stop_drag_source
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box"
finish
