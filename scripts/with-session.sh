#!/usr/bin/env bash
# Runs a command in a private desktop session of one kind, with one 1024 x 768 screen, stopped
# when the command ends; exits with the command's status, or 77 (skipped) with the reason
# printed where that kind's compositor is missing or cannot start on this machine.
#
#   scripts/with-session.sh KIND CMD [ARG...]
#
# KIND is the name of a driver, tests/e2e/drivers/KIND.sh, which starts the session and drives
# it (the verbs base.sh lists): x11 (Xvfb with openbox), x11-bare (Xvfb without a window
# manager), mutter, sway, kwin. The
# command runs with the session's environment (DISPLAY or WAYLAND_DISPLAY, and a runtime
# folder, a D-Bus bus and settings of the session's own) and E2E_SESSION=KIND, which the
# end-to-end checks read (tests/e2e/helpers/base.sh). Several sessions may run at once: each takes a
# free X display number (from :90 up; VELMORA_DISPLAY=N asks for :N, to watch the run) and
# sockets and a bus in a folder of its own. TERM and INT are passed on to the command.
set -uo pipefail

e2e=$(cd "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e" && pwd)
# shellcheck source=tests/e2e/helpers/util.sh
source "$e2e/helpers/util.sh"

usage() {
  local kinds=("$e2e"/drivers/*.sh)
  kinds=("${kinds[@]##*/}")
  kinds=("${kinds[@]%.sh}")
  echo "usage: $0 KIND CMD [ARG...]   (KIND: ${kinds[*]})" >&2
  exit 64
}
[ $# -ge 2 ] || usage
E2E_SESSION=$1
shift
[[ $E2E_SESSION =~ ^[a-z0-9-]+$ ]] && [ -f "$e2e/drivers/$E2E_SESSION.sh" ] || usage
export E2E_SESSION E2E_DIR=$e2e

E2E_SESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/velmora-session.XXXXXX")
export E2E_SESSION_DIR
# What session_start starts (session_stop stops them, last first).
SESSION_PIDS=()
ending() {
  declare -F session_stop >/dev/null && session_stop
  rm -rf "$E2E_SESSION_DIR"
}
trap ending EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# shellcheck source=tests/e2e/drivers/x11.sh
source "$e2e/drivers/$E2E_SESSION.sh"
session_start
echo "-- session: $(session_name)"

# In the background, so that a TERM (a timeout) reaches the command and the session still
# gets stopped; stdin is passed on explicitly since a background job would lose it.
"$@" <&0 &
cmd_pid=$!
trap 'kill -TERM "$cmd_pid" 2>/dev/null' TERM
trap 'kill -INT "$cmd_pid" 2>/dev/null' INT
while :; do
  wait "$cmd_pid"
  status=$?
  kill -0 "$cmd_pid" 2>/dev/null || break
done
exit "$status"
