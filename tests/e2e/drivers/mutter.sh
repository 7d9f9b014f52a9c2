# shellcheck shell=bash
# The end-to-end driver for GNOME's compositor: a private headless mutter with one 1024 x 768
# virtual monitor, on a D-Bus bus, PipeWire and WirePlumber of its own (the screen cast needs
# PipeWire). Input and screenshots go through mutter_session.py (its remote-desktop session and
# screen cast), one process for the whole session. mutter tells no client where a window is or
# which has the focus: a window is known by the toplevel the program's Wayland traffic names
# (base.sh's spawn logs it), found on the screen by what it shows (the main window its skin,
# the drag source its colour, any other one where the screen differs from the desktop with
# those two drawn in), and has the focus when the program's keyboard was last sent to it.
# Window ids are KIND:PID:xdg_toplevel@N, KIND main, source or other. The verbs are those
# every driver defines (base.sh lists them); sourced by scripts/with-session.sh and base.sh.
# Its window system and what this kind of session offers, which the checks ask (base.sh: has);
# both read by CMake too.
E2E_WINDOW_SYSTEM=wayland
# mutter draws no title bars for Wayland clients: the program draws its own.
E2E_CAPABILITIES="window-manager activation client-caption"

session_name() { echo "mutter $(mutter --version 2>/dev/null | sed -n 's/^mutter //p' | head -1)"; }

session_start() {
  command -v mutter >/dev/null || skip "mutter is not installed, so it cannot start here"
  need pipewire wireplumber /usr/bin/python3
  /usr/bin/python3 -c 'import dbus, numpy, gi; gi.require_version("Gst", "1.0")' 2>/dev/null ||
    missing "python3-dbus, python3-numpy or GStreamer's introspection data"
  local dir=$E2E_SESSION_DIR wireplumber_pid mutter_pid
  # Everything private: the runtime folder (sockets), the bus, settings and state.
  export XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/config XDG_STATE_HOME=$dir/state
  export GSETTINGS_BACKEND=memory XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland
  export E2E_WINDOW_SYSTEM XCURSOR_THEME=Adwaita
  # What a GNOME session says it is: toolkits then take GNOME's settings (its interface font).
  export XDG_CURRENT_DESKTOP=GNOME
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME"
  unset DISPLAY WAYLAND_DISPLAY
  start_session_bus
  pipewire >"$dir/pipewire.log" 2>&1 &
  SESSION_PIDS+=($!)
  # WirePlumber, which links the screen cast's stream to its reader, gives up on a PipeWire
  # that is not there yet.
  poll 100 test -S "$XDG_RUNTIME_DIR/pipewire-0" || { echo "PipeWire did not start" >&2; exit 1; }
  wireplumber >"$dir/wireplumber.log" 2>&1 &
  wireplumber_pid=$!
  SESSION_PIDS+=("$wireplumber_pid")

  export WAYLAND_DISPLAY=velmora-e2e
  mutter --headless --wayland --no-x11 --virtual-monitor 1024x768 \
    --wayland-display="$WAYLAND_DISPLAY" >"$dir/mutter.log" 2>&1 &
  mutter_pid=$!
  SESSION_PIDS+=("$mutter_pid")
  await_compositor mutter "$mutter_pid" "$dir/mutter.log"
  has_ended "$wireplumber_pid" && { echo "WirePlumber ended: $(cat "$dir/wireplumber.log")" >&2; exit 1; }
  helper_start mutter_session /usr/bin/python3 "$E2E_DIR/helpers/mutter_session.py"
}

session_stop() { stop_jobs "${SESSION_PIDS[@]}"; }

session_attach() {
  [ -p "${HELPER_IN-}" ] || die "not in a mutter session"
  MUTTER_SKIN=$E2E_TMP/mutter_skin.ppm
  convert "$SKIN" "$MUTTER_SKIN" || die "could not convert the skin"
}

# --- windows ------------------------------------------------------------------------------

# mutter_toplevel ID: the id's toplevel and the log of its program; false once it is destroyed.
mutter_toplevel() {
  local pid=${1#*:}
  MT_TOPLEVEL=${pid#*:}
  MT_LOG=${E2E_LOGS[${pid%%:*}]-}
  [ -n "$MT_LOG" ] && ! is_destroyed "$MT_TOPLEVEL" "$MT_LOG"
}

find_window() {
  local log=${E2E_LOGS[$1]-} i title toplevel kind=other id g
  [ -n "$log" ] || die "find_window: process $1 was not started by spawn (no Wayland log)"
  for ((i = 0; i < $(limit 200); i++)); do
    title=$(sed -n 's/.* -> xdg_toplevel@[0-9]*\.set_title("\(.*\)")$/\1/p' "$log" 2>/dev/null | grep -E -m1 -- "$2")
    if [ -n "$title" ]; then
      toplevel=$(toplevel "$title" "$log")
      case $title in
        "Vel Mora") kind=main ;;
        "velmora drag source") kind=source ;;
      esac
      id=$kind:$1:$toplevel
      # Shown once it is on the screen and stands still.
      g=$(geometry "$id")
      if [ -n "$g" ] && [ "$g" = "$(geometry "$id")" ]; then
        echo "$id"
        return 0
      fi
    fi
    sleep 0.1
  done
  return 1
}

window_shown() { mutter_toplevel "$1"; }

# mutter_main_at ID: "X Y" of main window ID: where its skin shows, or, while something covers
# it (its own dialog), where it was last seen (mutter moves no window by itself, and a covered
# window cannot be dragged).
mutter_main_at() {
  local at seen=$E2E_TMP/mutter-seen/${1#main:}
  if at=$(helper_ask skin "$MUTTER_SKIN" 2>/dev/null); then
    mkdir -p "${seen%/*}" && echo "$at" >"$seen"
    echo "$at"
  else
    cat "$seen" 2>/dev/null
  fi
}

# mutter_main_shown: "X Y" of the main window of a program still running (the latest seen).
mutter_main_shown() {
  local seen pid
  # shellcheck disable=SC2045  # names are PID:xdg_toplevel@N; the latest seen first
  for seen in $(ls -t "$E2E_TMP/mutter-seen" 2>/dev/null); do
    pid=${seen%%:*}
    has_ended "$pid" || { mutter_main_at "main:$seen" && return 0; }
  done
  return 1
}

geometry() {
  mutter_toplevel "$1" || return 1
  case $1 in
    main:*)
      local at
      at=$(mutter_main_at "$1") && [ -n "$at" ] && echo "$at 200 200"
      ;;
    source:*) helper_ask colour 40 120 60 2>/dev/null ;;
    *)
      local known=() at ds
      if at=$(mutter_main_shown); then
        read -r -a known <<<"$at"
        ds=$(helper_ask colour 40 120 60 2>/dev/null) && read -r -a known <<<"$at $ds 40 120 60"
      fi
      helper_ask other "$MUTTER_SKIN" "${known[@]}" 2>/dev/null
      ;;
  esac
}

# frame ID: mutter draws no decorations for Wayland clients: what shows is the window.
frame() { geometry "$1"; }

is_active() {
  mutter_toplevel "$1" && [ "$(keyboard_toplevel "$MT_LOG")" = "$MT_TOPLEVEL" ]
}

# activate ID: a click at the middle of its top edge, where a user would click on a title.
activate() {
  local g
  read -r -a g <<<"$(geometry "$1")"
  [ ${#g[@]} -eq 4 ] || return 1
  pointer_to $((g[0] + g[2] / 2)) $((g[1] + 10))
  button down
  button up
}

# place_window: mutter places every window by its own rule and lets no client ask otherwise.
place_window() { return 1; }

# close_window ID: Alt+F4, mutter's close binding, to the window given the focus first.
close_window() {
  is_active "$1" || activate "$1"
  poll 50 is_active "$1" || return 1
  key alt+F4
}

# --- input ----------------------------------------------------------------------------------

pointer_to() { helper_ask move "$1" "$2" && pause 0.05; }
button() { helper_ask "$1"; }
key() { helper_ask key "$1"; }
type_text() { helper_ask type "$1"; }
type_held() { [ -z "$1" ] || type_text "$1"; }  # its keyboard stays attached

# --- pictures -------------------------------------------------------------------------------

shoot() {
  helper_ask shot "$5.ppm" "$1" "$2" "$3" "$4" && convert "$5.ppm" "PNG24:$5" && rm -f "$5.ppm"
}

cursor_shot() {
  pointer_to "$1" "$2"
  pause 0.2
  helper_ask shot "$3.ppm" $(($1 - 24)) $(($2 - 24)) 48 48 cursor && convert "$3.ppm" "PNG24:$3" &&
    rm -f "$3.ppm"
}
