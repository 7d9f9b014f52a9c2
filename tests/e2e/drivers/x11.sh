# shellcheck shell=bash
# The end-to-end driver for X11: a private Xvfb with openbox on it, or without any window
# manager where X11_WINDOW_MANAGER is none (x11-bare.sh). Windows are X windows, found
# and measured by xdotool and xwininfo; input is XTEST's (xdotool), screenshots ImageMagick's
# import. The verbs are those every driver defines (base.sh lists them); sourced by
# scripts/with-session.sh and by base.sh.
# Its window system and what this kind of session offers, which the checks ask (base.sh: has);
# both read by CMake too.
E2E_WINDOW_SYSTEM=x11
E2E_CAPABILITIES="window-manager activation"
X11_WINDOW_MANAGER=${X11_WINDOW_MANAGER:-openbox}

session_name() {
  if [ "$X11_WINDOW_MANAGER" = none ]; then
    echo "Xvfb on $DISPLAY, no window manager"
  else
    echo "Xvfb on $DISPLAY with $(wmctrl -m | sed -n 's/^Name: //p')"
  fi
}

# x11_server_is_ours N: display :N answers and its lock file names our server; two launchers
# that raced for the same number then do not both use the winner's server.
x11_server_is_ours() {
  local owner
  owner=$(tr -dc 0-9 2>/dev/null <"/tmp/.X$1-lock") || return 1
  [ "$owner" = "$X11_SERVER_PID" ] && xdpyinfo -display ":$1" >/dev/null 2>&1
}

session_start() {
  local tools=(Xvfb xdpyinfo) n candidates
  [ "$X11_WINDOW_MANAGER" = none ] || tools+=(openbox wmctrl)
  need "${tools[@]}"
  # The first display number from :90 up that no running server holds, or VELMORA_DISPLAY.
  candidates=$(seq 90 189)
  if [ -n "${VELMORA_DISPLAY-}" ]; then
    candidates=${VELMORA_DISPLAY#:}
    [[ $candidates =~ ^[0-9]+$ ]] || {
      echo "VELMORA_DISPLAY=$VELMORA_DISPLAY is not a display number" >&2
      exit 64
    }
  fi
  DISPLAY=""
  for n in $candidates; do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp -noreset >"$E2E_SESSION_DIR/xvfb.log" 2>&1 &
    X11_SERVER_PID=$!
    if poll 100 x11_server_is_ours "$n"; then
      SESSION_PIDS+=("$X11_SERVER_PID")
      DISPLAY=":$n"
      break
    fi
    kill "$X11_SERVER_PID" 2>/dev/null && wait "$X11_SERVER_PID" 2>/dev/null
  done
  if [ -z "$DISPLAY" ]; then
    echo "could not start Xvfb on any display of: $(echo $candidates | cut -c1-20)..." >&2
    cat "$E2E_SESSION_DIR/xvfb.log" >&2
    exit 70
  fi
  export DISPLAY XDG_SESSION_TYPE=x11 E2E_WINDOW_SYSTEM
  # Toolkits prefer Wayland when a compositor is announced; everything here belongs on Xvfb.
  unset WAYLAND_DISPLAY QT_QPA_PLATFORM
  if [ -z "${XDG_RUNTIME_DIR-}" ]; then
    # Qt warns on every start without one.
    mkdir -m 700 "$E2E_SESSION_DIR/runtime"
    export XDG_RUNTIME_DIR=$E2E_SESSION_DIR/runtime
  fi
  [ "$X11_WINDOW_MANAGER" = none ] && return 0
  # A private config home keeps the user's openbox settings (and autostart) out of the tests.
  mkdir -p "$E2E_SESSION_DIR/config"
  XDG_CONFIG_HOME="$E2E_SESSION_DIR/config" openbox --sm-disable >"$E2E_SESSION_DIR/openbox.log" 2>&1 &
  SESSION_PIDS+=($!)
  poll 100 wmctrl -m >/dev/null 2>&1 || {
    echo "openbox did not come up on $DISPLAY" >&2
    cat "$E2E_SESSION_DIR/openbox.log" >&2
    exit 70
  }
}

session_stop() { stop_jobs "${SESSION_PIDS[@]}"; }

session_attach() {
  need xdotool xwininfo xprop xdpyinfo import
  local screen
  screen=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
  [ "$screen" = 1024x768 ] || die "the screen of $DISPLAY is '$screen', the checks need 1024x768"
}

# --- windows ------------------------------------------------------------------------------

find_window() {
  timeout "$(limit 20)" xdotool search --sync --all --onlyvisible --pid "$1" --name "$2" \
    2>/dev/null | head -1
}

window_shown() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

geometry() {
  xwininfo -id "$1" 2>/dev/null | awk '
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF }
    END { if (w != "") print x, y, w, h }'
}

# frame ID: the client area grown by the frame the window manager says it drew around it.
frame() {
  local g e
  read -r -a g <<<"$(geometry "$1")"
  [ ${#g[@]} -eq 4 ] || return 1
  read -r -a e <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ,)"
  [ ${#e[@]} -eq 4 ] || e=(0 0 0 0)
  echo "$((g[0] - e[0])) $((g[1] - e[2])) $((g[2] + e[0] + e[1])) $((g[3] + e[2] + e[3]))"
}

is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"; }

place_window() { xdotool windowmove --sync "$1" "$2" "$3" >/dev/null 2>&1; }

# close_window ID: openbox's close, as its Alt+F4 or close button asks it (_NET_CLOSE_WINDOW,
# which openbox hands the window as WM_DELETE_WINDOW); asked of the window manager directly, so
# that no key can reach another window on a busy machine.
close_window() {
  [ "$X11_WINDOW_MANAGER" != none ] || return 1
  wmctrl -i -c "$1"
}

# --- input ----------------------------------------------------------------------------------

# (Not mousemove --sync: it stalls when the pointer is there already.)
x11_pointer_at() { [ "$(xdotool getmouselocation 2>/dev/null | cut -d" " -f1-2)" = "x:$1 y:$2" ]; }
pointer_to() {
  xdotool mousemove "$1" "$2"
  poll 20 x11_pointer_at "$1" "$2"
}

button() { if [ "$1" = down ]; then xdotool mousedown 1; else xdotool mouseup 1; fi; }
key() { xdotool key "$1"; }
type_text() { xdotool type --delay 30 "$1"; }
type_held() { [ -z "$1" ] || type_text "$1"; }

# --- pictures -------------------------------------------------------------------------------

shoot() { import -silent -window root -crop "$3x$4+$1+$2" +repage "PNG24:$5"; }

# cursor_shot X Y FILE: the cursor XFIXES says is shown there: "NAME WxH CHECKSUM".
cursor_shot() {
  [ -x "${VELMORA_X_PROBE-}" ] || die "VELMORA_X_PROBE names no X probe (velmora_x_probe)"
  pointer_to "$1" "$2"
  pause 0.2
  "$VELMORA_X_PROBE" cursor >"$3"
}
