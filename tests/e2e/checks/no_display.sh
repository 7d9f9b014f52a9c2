#!/usr/bin/env bash
# Without any display the program does not start a window system connection that would abort:
# it ends with status 2 after one line on stderr. Qt's own options on the command line (which
# would name a display or a platform) are not read.
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/base.sh"

argument_sets=(
  ""
  "-platform offscreen"
  "-display $DISPLAY"
)

for set in "${argument_sets[@]}"; do
  read -r -a args <<<"$set"
  what="velmora ${set:-(no arguments)} with no display"
  note "$what"
  err=$E2E_TMP/stderr
  timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
    "$VELMORA" "${args[@]}" </dev/null >/dev/null 2>"$err"
  status=$?
  [ "$status" -eq 2 ] || bad "$what: exit status $status, expected 2"
  lines=$(wc -l <"$err")
  if [ "$lines" -ne 1 ] || ! grep -q "[^[:space:]]" "$err"; then
    bad "$what: $lines line(s) on stderr, expected one:"
    sed 's/^/    /' "$err" >&2
  fi
done

finish
