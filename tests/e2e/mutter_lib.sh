# shellcheck shell=bash
# The compositor part of wayland_lib.sh for GNOME's: a headless mutter with one 1024 x 768
# virtual monitor, on a D-Bus session, PipeWire and WirePlumber of its own (the screen cast
# needs PipeWire). Input and screenshots go through mutter_driver.py, one process for the
# whole test, since mutter ties a remote-desktop session to the connection that made it.
# Sourced by wayland_lib.sh; defines compositor_start and the primitives it lists.

compositor_name() { echo "mutter $(mutter --version 2>/dev/null | sed -n 's/^mutter //p' | head -1)"; }

# mutter_up: its socket is there, or it has given up.
mutter_up() { test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || has_ended "$MUTTER_PID"; }

compositor_start() {
  command -v mutter >/dev/null || skip "mutter is not installed, so it cannot start here"
  local tool
  for tool in dbus-daemon pipewire wireplumber /usr/bin/python3; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/packages-test.txt)"
  done
  /usr/bin/python3 -c 'import dbus, gi; gi.require_version("Gst", "1.0")' 2>/dev/null ||
    die "python3-dbus or GStreamer's introspection data is missing (scripts/packages-test.txt)"

  # Everything private: the runtime folder (sockets), the bus, settings and state.
  export XDG_RUNTIME_DIR=$E2E_TMP/runtime XDG_CONFIG_HOME=$E2E_TMP/config
  export XDG_STATE_HOME=$E2E_TMP/state GSETTINGS_BACKEND=memory
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$XDG_RUNTIME_DIR/bus
  dbus-daemon --session --nofork --nopidfile --nosyslog --address="$DBUS_SESSION_BUS_ADDRESS" \
    >"$E2E_TMP/dbus.log" 2>&1 &
  E2E_PIDS+=($!)
  poll 50 test -S "$XDG_RUNTIME_DIR/bus" || die "the D-Bus session did not start"
  pipewire >"$E2E_TMP/pipewire.log" 2>&1 &
  E2E_PIDS+=($!)
  # WirePlumber, which links the screen cast's stream to its reader, gives up on a PipeWire
  # that is not there yet.
  poll 100 test -S "$XDG_RUNTIME_DIR/pipewire-0" || die "PipeWire did not start"
  wireplumber >"$E2E_TMP/wireplumber.log" 2>&1 &
  local wireplumber_pid=$!
  E2E_PIDS+=("$wireplumber_pid")

  export WAYLAND_DISPLAY=velmora-e2e
  mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 \
    --wayland-display="$WAYLAND_DISPLAY" >"$E2E_TMP/mutter.log" 2>&1 &
  MUTTER_PID=$!
  E2E_PIDS+=("$MUTTER_PID")
  poll 200 mutter_up
  if has_ended "$MUTTER_PID" || ! test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"; then
    tail -20 "$E2E_TMP/mutter.log"
    skip "mutter did not start on this machine (its log is above)"
  fi

  has_ended "$wireplumber_pid" &&
    die "WirePlumber ended: $(cat "$E2E_TMP/wireplumber.log")"
  coproc DRIVER { exec /usr/bin/python3 "$E2E_DIR/mutter_driver.py" 2>"$E2E_TMP/driver.log"; }
  E2E_PIDS+=("$DRIVER_PID")
  local reply=""
  IFS= read -r -t 40 reply <&"${DRIVER[0]}"
  [ "$reply" = "ready 1024x768" ] ||
    die "the remote-desktop driver is not ready ('$reply'; see $E2E_TMP/driver.log)"
}

# drive COMMAND...: one command to the driver (mutter_driver.py); true when it says ok.
drive() {
  local reply=""
  echo "$*" >&"${DRIVER[1]}" || die "the remote-desktop driver has gone"
  IFS= read -r -t 15 reply <&"${DRIVER[0]}" || die "the remote-desktop driver did not answer '$*'"
  [ "${reply%% *}" = ok ] || {
    echo "driver: $*: $reply" >&2
    return 1
  }
}

pointer_to() { drive move "$1" "$2" && sleep 0.05; }
button() { drive "$1"; }
key() { drive key "$1"; }
type_text() { drive type "$1"; }
# screen_shot FILE [cursor]: the screen once it has settled, the pointer drawn with "cursor".
screen_shot() { drive shot "$@"; }
