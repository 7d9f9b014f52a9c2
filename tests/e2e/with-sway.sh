#!/usr/bin/env bash
# Runs a command on a private headless sway (wlroots, pixman renderer, one 1024x768 output),
# stopped when the command ends; exits with the command's status, or 77 (skipped) with the
# reason printed where sway is missing or cannot start here.
#
#   tests/e2e/with-sway.sh CMD [ARG...]
#
# The command gets E2E_COMPOSITOR=sway (the end-to-end tests' lib.sh then drives sway:
# sway_lib.sh), WAYLAND_DISPLAY, XDG_RUNTIME_DIR and SWAYSOCK (the IPC socket: window
# geometry, `kill` for the compositor's close), and SWAY_POINTER_IN and SWAY_POINTER_OUT, the
# pipes of the seat's virtual pointer (wl_pointer_device.py: "move X Y", "press", "release",
# each answered "ok"). Keys come from wtype's virtual keyboard.
# Sway refuses to run as root: as root it runs as nobody, and the clients as the caller.
set -uo pipefail

[ $# -gt 0 ] || {
  echo "usage: $0 CMD [ARG...]" >&2
  exit 64
}
skip() {
  echo "skipped: $*"
  exit 77
}
for tool in sway swaymsg grim wtype python3 setpriv; do
  command -v "$tool" >/dev/null || skip "$tool is missing (scripts/packages-test.txt)"
done

run=$(mktemp -d "${TMPDIR:-/tmp}/with-sway.XXXXXX")
sway_pid=""
socket=""
pointer_pid=""
stop_all() {
  local pid
  # Only those still running as our jobs: a number that has ended may be reused.
  for pid in $pointer_pid $sway_pid; do
    if jobs -pr | grep -qx "$pid"; then
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    fi
  done
  rm -rf "$run"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# What a user would have without a config of their own, less the bar and its helpers: floating
# and borders as sway decides them. The background is a plain colour for the screenshots.
cat >"$run/config" <<'EOF'
output HEADLESS-1 resolution 1024x768 position 0 0 bg #336699 solid_color
EOF
as_sway=()
if [ "$(id -u)" = 0 ]; then
  chown -R nobody: "$run"
  as_sway=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
chmod 700 "$run"
export XDG_RUNTIME_DIR=$run
unset DISPLAY SWAYSOCK WAYLAND_DISPLAY
# No seat daemon, no input devices, no GPU: everything a headless CI machine lacks.
"${as_sway[@]}" env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
  sway -c "$run/config" >"$run/sway.log" 2>&1 &
sway_pid=$!
for _ in $(seq 100); do
  SWAYSOCK=$(find "$run" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -1)
  socket=$(find "$run" -maxdepth 1 -type s -name 'wayland-*' | head -1)
  [ -n "$SWAYSOCK" ] && [ -n "$socket" ] && break
  kill -0 "$sway_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$SWAYSOCK" ] || [ -z "$socket" ]; then
  tail -5 "$run/sway.log"
  skip "sway did not start here (its log above)"
fi
# Sway names its socket itself; the clients are told that name.
WAYLAND_DISPLAY=$(basename "$socket")
export WAYLAND_DISPLAY SWAYSOCK E2E_COMPOSITOR=sway
export SWAY_POINTER_IN=$run/pointer.in SWAY_POINTER_OUT=$run/pointer.out
mkfifo "$SWAY_POINTER_IN" "$SWAY_POINTER_OUT"
python3 "$(dirname "${BASH_SOURCE[0]}")/wl_pointer_device.py" "$SWAY_POINTER_IN" \
  "$SWAY_POINTER_OUT" >"$run/pointer.log" 2>&1 &
pointer_pid=$!
for _ in $(seq 50); do
  grep -qs ready "$run/pointer.log" && break
  sleep 0.05
done
grep -qs ready "$run/pointer.log" || {
  cat "$run/pointer.log" >&2
  echo "$0: sway took no virtual pointer" >&2
  exit 1
}

"$@"
