# shellcheck shell=bash
# What the session launcher (scripts/with-session.sh) and the checks (base.sh) both use:
# functions, and the one setting every limit is scaled by. Sourced, never run.

# E2E_SLOWDOWN: how many times its time on an idle machine every limit below allows (1 to 4):
# the machine's load per core (both counted over the whole machine, whatever cores this runs
# on) when the session started, so that on a busy machine a check waits longer rather than
# fails. The launcher sets it once for the session and its checks.
if [ -z "${E2E_SLOWDOWN-}" ]; then
  E2E_SLOWDOWN=$(awk -v cores="$(nproc --all)" '{ f = int($1 / cores + 0.99)
    print (f < 1 ? 1 : f > 4 ? 4 : f) }' /proc/loadavg 2>/dev/null || echo 1)
  export E2E_SLOWDOWN
fi

# limit N: N (a count of tenths, seconds or tries) scaled by E2E_SLOWDOWN.
limit() { echo $(($1 * E2E_SLOWDOWN)); }

# pause SECONDS: a pause that gives the other side time to take what was sent (a pointer's
# steps, a key), where nothing tells when it has; scaled by E2E_SLOWDOWN.
pause() {
  if [ "$E2E_SLOWDOWN" = 1 ]; then
    sleep "$1"
  else
    sleep "$(awk -v s="$1" -v f="$E2E_SLOWDOWN" 'BEGIN { print s * f }')"
  fi
}

# poll TENTHS CMD...: true as soon as CMD succeeds, false after TENTHS tenths of a second (times
# E2E_SLOWDOWN).
poll() {
  local tenths=$(($1 * E2E_SLOWDOWN)) i
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

has_ended() { ! kill -0 "$1" 2>/dev/null; }

# skip REASON: the session cannot be had on this machine; ctest counts 77 as skipped.
# (E2E_ENDED tells base.sh's exit trap that the check ended on purpose.)
# shellcheck disable=SC2034
skip() {
  echo "skipped: $*"
  E2E_ENDED=skip
  exit 77
}

# await_compositor NAME PID LOG: waits up to 20 s (scaled) for the Wayland socket
# $WAYLAND_DISPLAY of the compositor PID; skips with its log's end when it ended or never made
# the socket.
await_compositor() {
  local name=$1 pid=$2 log=$3
  socket_or_ended() { test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || has_ended "$pid"; }
  poll 200 socket_or_ended
  if has_ended "$pid" || ! test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"; then
    tail -20 "$log"
    skip "$name did not start on this machine (its log is above)"
  fi
}

# start_session_bus: (launcher) a D-Bus session bus of the session's own, its socket in
# XDG_RUNTIME_DIR; exports DBUS_SESSION_BUS_ADDRESS.
start_session_bus() {
  need dbus-daemon
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
  dbus-daemon --session --nofork --nopidfile --nosyslog --address="$DBUS_SESSION_BUS_ADDRESS" \
    >"$E2E_SESSION_DIR/dbus.log" 2>&1 &
  SESSION_PIDS+=($!)
  poll 50 test -S "$XDG_RUNTIME_DIR/bus" || {
    echo "the D-Bus session did not start: $(cat "$E2E_SESSION_DIR/dbus.log")" >&2
    exit 1
  }
}

is_running_job() { jobs -pr | grep -qx "$1"; }

# stop_jobs PID...: stops those of PID... still running as this shell's jobs (a number that
# has ended may have been reused), last started first: TERM, and KILL for one that has not
# ended 5 s (scaled) later (a compositor may hang in its teardown).
stop_jobs() {
  local i pid pids=("$@")
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[$i]}
    is_running_job "$pid" || continue
    kill "$pid" 2>/dev/null
    if ! poll 50 eval "! is_running_job $pid"; then
      echo "-- $(ps -o comm= -p "$pid") ($pid) did not end on TERM: killed" >&2
      kill -KILL "$pid" 2>/dev/null
    fi
    wait "$pid" 2>/dev/null
  done
}

# missing WHAT: the run fails: WHAT, which the test packages bring, is not installed.
# shellcheck disable=SC2034
missing() {
  echo "FAIL: $* is missing (scripts/packages-test.txt)" >&2
  E2E_ENDED=missing
  exit 1
}

# need TOOL...: each TOOL is on PATH, or the run fails naming the package list.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || missing "$tool"
  done
}

# A session's helper process (the input and screenshots of a compositor that has no command-line
# tools for them) takes one command a line on one named pipe and answers each with one line on
# another: "ok [RESULT]" or "error MESSAGE". It says "ready" first.

# helper_start NAME CMD...: (launcher) starts CMD with the pipes E2E_SESSION_DIR/NAME.in and
# .out as its last two arguments, its stderr in NAME.log, and waits up to 40 s (scaled) for its
# "ready"; exports HELPER_IN and HELPER_OUT for the checks' helper_ask.
helper_start() {
  local name=$1 reply="" from
  shift
  export HELPER_IN=$E2E_SESSION_DIR/$name.in HELPER_OUT=$E2E_SESSION_DIR/$name.out
  mkfifo "$HELPER_IN" "$HELPER_OUT"
  "$@" "$HELPER_IN" "$HELPER_OUT" 2>"$E2E_SESSION_DIR/$name.log" &
  SESSION_PIDS+=($!)
  exec {from}<>"$HELPER_OUT"
  IFS= read -r -t "$(limit 40)" reply <&"$from"
  exec {from}>&-
  [ "$reply" = ready ] || {
    cat "$E2E_SESSION_DIR/$name.log" >&2
    echo "$name did not become ready ('$reply'; its log above)" >&2
    exit 1
  }
}

# helper_ask COMMAND...: (checks) one command to the session's helper; prints what follows its
# "ok", or returns 1 with its error on stderr.
helper_ask() {
  local reply=""
  [ -n "${HELPER_TO-}" ] || exec {HELPER_TO}<>"$HELPER_IN" {HELPER_FROM}<>"$HELPER_OUT"
  echo "$*" >&"$HELPER_TO"
  IFS= read -r -t "$(limit 20)" reply <&"$HELPER_FROM" ||
    die "the session's helper did not answer '$*' within $(limit 20) s"
  case $reply in
    ok) ;;
    "ok "*) echo "${reply#ok }" ;;
    *)
      echo "helper: $*: $reply" >&2
      return 1
      ;;
  esac
}
