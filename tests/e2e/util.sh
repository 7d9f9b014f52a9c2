# shellcheck shell=bash
# What the session launcher (scripts/with-session.sh) and the checks (base.sh) both use; only
# functions. Sourced, never run.

# poll TENTHS CMD...: true as soon as CMD succeeds, false after TENTHS tenths of a second.
poll() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}

has_ended() { ! kill -0 "$1" 2>/dev/null; }

# skip REASON: the session cannot be had on this machine; ctest counts 77 as skipped.
skip() {
  echo "skipped: $*"
  exit 77
}

# stop_jobs PID...: stops those of PID... still running as this shell's jobs (a number that
# has ended may have been reused), last started first.
stop_jobs() {
  local i pids=("$@")
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    if jobs -pr | grep -qx "${pids[$i]}"; then
      kill "${pids[$i]}" 2>/dev/null
      wait "${pids[$i]}" 2>/dev/null
    fi
  done
}

# need TOOL...: each TOOL is on PATH, or the run fails naming the package list.
need() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || {
      echo "FAIL: $tool is missing (scripts/packages-test.txt)" >&2
      exit 1
    }
  done
}
