# shellcheck shell=bash
# The end-to-end driver for KDE Plasma's compositor: a private headless KWin (`kwin_wayland
# --virtual`, one 1024 x 768 output) on a D-Bus bus of its own. Input, screenshots and what KWin
# knows of its windows go through kwin_session.py (fake input, ScreenShot2, KWin scripts); window
# ids are KWin's (internalId). The verbs are those every driver defines (base.sh lists them);
# sourced by scripts/with-session.sh and by base.sh.
# Its window system and what this kind of session offers, which the checks ask (base.sh: has);
# both read by CMake too.
E2E_WINDOW_SYSTEM=wayland
E2E_CAPABILITIES="window-manager activation"

session_name() { echo "KWin $("$E2E_SESSION_DIR/bin/kwin_wayland" --version 2>/dev/null | sed -n 's/^kwin //p')"; }

session_start() {
  command -v kwin_wayland >/dev/null || skip "kwin_wayland is not installed, so it cannot start here"
  need /usr/bin/python3
  /usr/bin/python3 -c 'import dbus' 2>/dev/null || missing python3-dbus
  local dir=$E2E_SESSION_DIR kwin_pid
  # Everything private: the runtime folder (sockets), the bus, settings, data and caches.
  export XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data
  export XDG_CACHE_HOME=$dir/cache XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland
  export E2E_WINDOW_SYSTEM XCURSOR_THEME=Adwaita
  mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  # What a Plasma session says it is, with the interface font its settings write (Plasma's
  # default): toolkits then take KDE's settings.
  export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
  printf '%s\n' "[General]" "font=Noto Sans,10,-1,5,50,0,0,0,0,0" >"$XDG_CONFIG_HOME/kdeglobals"
  unset DISPLAY WAYLAND_DISPLAY
  start_session_bus
  # ScreenShot2 answers a program whose desktop file, the first KWin finds for its executable,
  # lists the interface. The helper's is the interpreter's: its desktop file (Debian ships
  # one) is shadowed by one of the same name in XDG_DATA_HOME.
  local python
  python=$(readlink -f /usr/bin/python3)
  mkdir -p "$XDG_DATA_HOME/applications"
  printf '%s\n' "[Desktop Entry]" "Type=Application" "Name=velmora end-to-end driver" \
    "Exec=$python" "NoDisplay=true" "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2" \
    >"$XDG_DATA_HOME/applications/$(basename "$python").desktop"
  # The installed binary carries a file capability (to raise its own limits) that a container
  # may refuse to execute; a copy has none. It must be named kwin_wayland: KWin loads its own Qt
  # platform plugin only for that name.
  mkdir "$dir/bin"
  cp /usr/bin/kwin_wayland "$dir/bin/kwin_wayland"
  export WAYLAND_DISPLAY=velmora-e2e
  KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 QT_LOGGING_RULES="js.debug=true" \
    "$dir/bin/kwin_wayland" --virtual --width 1024 --height 768 --socket "$WAYLAND_DISPLAY" \
    --no-lockscreen --no-kactivities >"$dir/kwin.log" 2>&1 &
  kwin_pid=$!
  SESSION_PIDS+=("$kwin_pid")
  await_compositor KWin "$kwin_pid" "$dir/kwin.log"
  kwin_on_bus() { dbus-send --session --print-reply --dest=org.kde.KWin /Scripting \
    org.freedesktop.DBus.Peer.Ping >/dev/null 2>&1; }
  poll 100 kwin_on_bus || { echo "KWin took no name on its bus" >&2; exit 1; }
  helper_start kwin_session /usr/bin/python3 "$E2E_DIR/helpers/kwin_session.py" "$dir/kwin.log"
}

session_stop() { stop_jobs "${SESSION_PIDS[@]}"; }

session_attach() { [ -p "${HELPER_IN-}" ] || die "not in a KWin session"; }

# --- windows ------------------------------------------------------------------------------

# kwin_windows: one line per window: ID PID ACTIVE FX FY FW FH BX BY BW BH TITLE.
kwin_windows() { helper_ask windows | tr ';' '\n'; }
kwin_window() { kwin_windows | awk -v id="$1" '$1 == id'; }

find_window() {
  local i id
  for ((i = 0; i < $(limit 100); i++)); do
    id=$(kwin_windows | awk -v pid="$1" -v re="$2" '
      $2 == pid { t = $0; for (i = 1; i <= 11; i++) sub(/^[^ ]* /, "", t); if (t ~ re) { print $1; exit } }')
    [ -n "$id" ] && echo "$id" && return 0
    sleep 0.1
  done
  return 1
}

window_shown() { [ -n "$(kwin_window "$1")" ]; }
geometry() { kwin_window "$1" | awk '{ print $8, $9, $10, $11 }'; }
frame() { kwin_window "$1" | awk '{ print $4, $5, $6, $7 }'; }
is_active() { [ "$(kwin_window "$1" | awk '{ print $3 }')" = 1 ]; }
activate() { helper_ask activate "$1"; }
place_window() { helper_ask place "$1" "$2" "$3"; }
# close_window ID: what the close button of its title bar (or Alt+F4) asks of KWin.
close_window() { helper_ask close "$1"; }

# --- input ----------------------------------------------------------------------------------

pointer_to() { helper_ask move "$1" "$2"; }
button() { helper_ask "$1"; }
key() { helper_ask key "$1"; }
type_text() { helper_ask type "$1"; }
type_held() { [ -z "$1" ] || type_text "$1"; }  # its keyboard stays attached

# --- pictures -------------------------------------------------------------------------------

shoot() {
  helper_ask shot "$5.ppm" "$1" "$2" "$3" "$4" >/dev/null && convert "$5.ppm" "PNG24:$5" &&
    rm -f "$5.ppm"
}

cursor_shot() {
  pointer_to "$1" "$2"
  pause 0.2
  helper_ask shot "$3.ppm" $(($1 - 24)) $(($2 - 24)) 48 48 cursor >/dev/null &&
    convert "$3.ppm" "PNG24:$3" && rm -f "$3.ppm"
}
