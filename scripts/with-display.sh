#!/usr/bin/env bash
# Runs a command on a private X display: a 1024x768x24 Xvfb with openbox on it, both stopped
# when the command ends; exits with the command's status.
#
#   scripts/with-display.sh [--no-wm] CMD [ARG...]
#
# --no-wm leaves the server bare (no window manager), for what must work without one.
# Several copies may run at once: each takes the first display number from :90 up that no
# running server holds. VELMORA_DISPLAY=N (or :N) asks for display :N instead, to watch the run
# or reach it from outside; the script fails if that display is taken.
set -uo pipefail

usage() {
  echo "usage: $0 [--no-wm] CMD [ARG...]" >&2
  exit 64
}

with_wm=1
if [ "${1-}" = "--no-wm" ]; then
  with_wm=0
  shift
fi
[ $# -gt 0 ] || usage

tools=(Xvfb xdpyinfo)
[ $with_wm -eq 0 ] || tools+=(openbox wmctrl)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || {
    echo "$0: $tool is missing (scripts/packages-test.txt)" >&2
    exit 69
  }
done

logdir=$(mktemp -d "${TMPDIR:-/tmp}/with-display.XXXXXX")
xvfb_pid=""
wm_pid=""

stop_all() {
  local pid
  # Only those still running as our jobs: a number that has ended may be reused.
  for pid in $wm_pid $xvfb_pid; do
    if jobs -pr | grep -qx "$pid"; then
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    fi
  done
  rm -rf "$logdir"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Polls CHECK every 0.1 s, up to TENTHS times; fails early once the process PID has died.
wait_until() {
  local tenths=$1 pid=$2
  shift 2
  local i
  for ((i = 0; i < tenths; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# The lock file names the server that owns a display; checking it is ours keeps two copies
# that raced for the same number from both using the winner's server.
server_is_ours() {
  local n=$1 owner
  owner=$(tr -dc 0-9 <"/tmp/.X$n-lock" 2>/dev/null) || return 1
  [ "$owner" = "$xvfb_pid" ] && xdpyinfo -display ":$n"
}

candidates=$(seq 90 189)
if [ -n "${VELMORA_DISPLAY-}" ]; then
  candidates=${VELMORA_DISPLAY#:}
  [[ $candidates =~ ^[0-9]+$ ]] || {
    echo "$0: VELMORA_DISPLAY=$VELMORA_DISPLAY is not a display number" >&2
    exit 64
  }
fi
display=""
for n in $candidates; do
  [ -e "/tmp/.X$n-lock" ] && continue
  Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >"$logdir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  if wait_until 100 "$xvfb_pid" server_is_ours "$n"; then
    display=":$n"
    break
  fi
  kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
if [ -z "$display" ]; then
  if [ -n "${VELMORA_DISPLAY-}" ]; then
    echo "$0: could not start Xvfb on :$candidates (VELMORA_DISPLAY); is it taken?" >&2
  else
    echo "$0: could not start Xvfb on any display from :90 to :189" >&2
  fi
  cat "$logdir/xvfb.log" >&2 2>/dev/null
  exit 70
fi

export DISPLAY=$display
# Toolkits prefer Wayland when a compositor is announced; everything here belongs on Xvfb.
unset WAYLAND_DISPLAY
export XDG_SESSION_TYPE=x11
if [ -z "${XDG_RUNTIME_DIR-}" ]; then
  # Qt warns on every start without one.
  mkdir -m 700 "$logdir/runtime"
  export XDG_RUNTIME_DIR="$logdir/runtime"
fi

if [ $with_wm -eq 1 ]; then
  # A private config home keeps the user's openbox settings (and autostart) out of the tests.
  mkdir -p "$logdir/config"
  XDG_CONFIG_HOME="$logdir/config" openbox --sm-disable >"$logdir/openbox.log" 2>&1 &
  wm_pid=$!
  if ! wait_until 100 "$wm_pid" wmctrl -m; then
    echo "$0: openbox did not come up on $DISPLAY" >&2
    cat "$logdir/openbox.log" >&2
    exit 70
  fi
fi

# In the background, so that a TERM (a timeout) reaches the command and the display still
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
