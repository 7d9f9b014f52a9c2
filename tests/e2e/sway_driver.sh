# shellcheck shell=bash
# The end-to-end driver for sway: a private headless sway (wlroots, pixman renderer, one
# 1024 x 768 output). Windows are sway's containers (their con_id), found and measured through
# its IPC; the pointer is the seat's virtual one (wl_pointer_device.py, the session's helper), keys
# come from wtype's virtual keyboard, screenshots from grim. The verbs are those every driver
# defines (base.sh lists them); sourced by scripts/with-session.sh and by base.sh. Sway refuses
# to run as root: as root it runs as nobody, and the clients as the caller.

session_name() { swaymsg -t get_version -r | sed -n 's/.*"human_readable": "\([^"]*\)".*/sway \1/p'; }

session_start() {
  command -v sway >/dev/null || skip "sway is not installed, so it cannot start here"
  need swaymsg grim wtype setpriv /usr/bin/python3
  local run=$E2E_SESSION_DIR/runtime as_sway=() socket="" i
  mkdir -m 700 "$run"
  # What a user would have without a config of their own, less the bar and its helpers:
  # floating and borders as sway decides them. The background a plain colour.
  echo 'output HEADLESS-1 resolution 1024x768 position 0 0 bg #336699 solid_color' >"$run/config"
  if [ "$(id -u)" = 0 ]; then
    chmod 711 "$E2E_SESSION_DIR"
    chown -R nobody: "$run"
    as_sway=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  fi
  export XDG_RUNTIME_DIR=$run XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=wayland
  export E2E_WINDOW_SYSTEM=wayland XCURSOR_THEME=Adwaita
  unset DISPLAY SWAYSOCK WAYLAND_DISPLAY
  # No seat daemon, no input devices, no GPU: everything a headless machine lacks.
  "${as_sway[@]}" env WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway -c "$run/config" >"$E2E_SESSION_DIR/sway.log" 2>&1 &
  local sway_pid=$!
  SESSION_PIDS+=("$sway_pid")
  SWAYSOCK=""
  for ((i = 0; i < $(limit 100); i++)); do
    SWAYSOCK=$(find "$run" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -1)
    socket=$(find "$run" -maxdepth 1 -type s -name 'wayland-*' | head -1)
    [ -n "$SWAYSOCK" ] && [ -n "$socket" ] && break
    has_ended "$sway_pid" && break
    sleep 0.05
  done
  if [ -z "$SWAYSOCK" ] || [ -z "$socket" ]; then
    tail -5 "$E2E_SESSION_DIR/sway.log"
    skip "sway did not start here (its log above)"
  fi
  # Sway names its socket itself; the clients are told that name.
  WAYLAND_DISPLAY=$(basename "$socket")
  export WAYLAND_DISPLAY SWAYSOCK
  helper_start pointer /usr/bin/python3 "$E2E_DIR/wl_pointer_device.py"
}

session_stop() { stop_jobs "${SESSION_PIDS[@]}"; }

session_attach() {
  need swaymsg grim wtype /usr/bin/python3
  [ -n "${SWAYSOCK-}" ] && [ -p "${HELPER_IN-}" ] || die "not in a sway session"
}

# --- windows ------------------------------------------------------------------------------

# sway_windows: one line per window sway manages: con_id pid floating(0/1) focused(0/1)
# border, the client area x y w h, the container (decorations included: a floating one's
# title bar lies above its rect) x y w h, | title.
sway_windows() {
  swaymsg -r -t get_tree | /usr/bin/python3 -c '
import json, sys
def walk(node, floating):
    if node.get("pid"):
        r, w, d = node["rect"], node["window_rect"], node["deco_rect"]
        top = r["y"] - d["height"] if floating else r["y"]
        print(node["id"], node["pid"], int(floating), int(node["focused"]), node["border"],
              r["x"] + w["x"], r["y"] + w["y"], w["width"], w["height"],
              r["x"], top, r["width"], r["y"] + r["height"] - top, "|", node["name"])
    for child in node.get("nodes", []):
        walk(child, floating)
    for child in node.get("floating_nodes", []):
        walk(child, True)
walk(json.load(sys.stdin), False)'
}

# sway_field ID N: field N (1-based, as above) of window ID's line.
sway_field() { sway_windows | awk -v id="$1" -v n="$2" '$1 == id { print $n }'; }

sway() { swaymsg "$@" >/dev/null; }

find_window() {
  local i id
  for ((i = 0; i < $(limit 200); i++)); do
    id=$(sway_windows | awk -v pid="$1" -v re="$2" '
      $2 == pid { t = $0; sub(/^[^|]*\| /, "", t); if (t ~ re) { print $1; exit } }')
    [ -n "$id" ] && echo "$id" && return 0
    sleep 0.1
  done
  return 1
}

window_shown() { [ -n "$(sway_field "$1" 1)" ]; }
geometry() { sway_windows | awk -v id="$1" '$1 == id { print $6, $7, $8, $9 }'; }
frame() { sway_windows | awk -v id="$1" '$1 == id { print $10, $11, $12, $13 }'; }
is_active() { [ "$(sway_field "$1" 4)" = 1 ]; }
activate() { sway "[con_id=$1] focus"; }
place_window() { sway "[con_id=$1] move position $2 $3"; }
# close_window ID: `kill`, what sway's close key binding does.
close_window() { sway "[con_id=$1] kill"; }

# --- input ----------------------------------------------------------------------------------

# The pointer is the helper's virtual one; each command is answered once sway took it. (Sway's
# own `seat - cursor set` warps it, which does not drive its interactive move.)
SWAY_POINTER_AT="512 384"
pointer_to() {
  helper_ask move "$1" "$2" || die "the pointer did not move to $1,$2"
  SWAY_POINTER_AT="$1 $2"
}
button() { helper_ask "$1" || die "the pointer's button did not go $1"; }

# key COMBO and type_text TEXT through one virtual keyboard each. It is new to the program each
# time, so wtype waits a moment before the first key for the program to take it.
key() {
  local args=(-s 300) parts i
  IFS=+ read -r -a parts <<<"$1"
  for ((i = 0; i < ${#parts[@]} - 1; i++)); do args+=(-M "${parts[$i]}"); done
  args+=(-k "${parts[-1]}")
  for ((i = ${#parts[@]} - 2; i >= 0; i--)); do args+=(-m "${parts[$i]}"); done
  wtype "${args[@]}"
}
type_text() { wtype -s 300 "$1"; }

# --- pictures -------------------------------------------------------------------------------

# sway_grim X Y W H FILE: the pixman renderer draws the pointer into the output, so grim sees it
# wherever it is.
sway_grim() { grim -g "$1,$2 $3x$4" "$5.grim.png" && convert "$5.grim.png" "PNG24:$5" && rm -f "$5.grim.png"; }

# shoot: with the pointer parked in the screen's corner for the picture, then back.
shoot() {
  local at=$SWAY_POINTER_AT
  pointer_to 1023 767
  sway_grim "$@"
  # shellcheck disable=SC2086  # two numbers
  pointer_to $at
}

cursor_shot() {
  pointer_to "$1" "$2"
  pause 0.2
  sway_grim $(($1 - 24)) $(($2 - 24)) 48 48 "$3"
}
