# shellcheck shell=bash
# The end-to-end driver for sway: a private headless sway (wlroots, pixman renderer, one
# 1024 x 768 output). Windows are sway's containers (their con_id), found and measured through
# its IPC; input and pictures are wlroots' (helpers/wlroots.sh). The verbs are those every driver
# defines (base.sh lists them); sourced by scripts/with-session.sh and by base.sh. Sway refuses
# to run as root: as root it runs as nobody, and the clients as the caller.
# Its window system and what this kind of session offers, which the checks ask (base.sh: has);
# both read by CMake too.
E2E_WINDOW_SYSTEM=wayland
# Sway declines a client's activation request for another of its windows.
E2E_CAPABILITIES="window-manager"
# shellcheck source=tests/e2e/helpers/wlroots.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/wlroots.sh"

session_name() { swaymsg -t get_version -r | sed -n 's/.*"human_readable": "\([^"]*\)".*/sway \1/p'; }

session_start() {
  command -v sway >/dev/null || skip "sway is not installed, so it cannot start here"
  need swaymsg setpriv /usr/bin/python3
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
  export E2E_WINDOW_SYSTEM XCURSOR_THEME=Adwaita XDG_CURRENT_DESKTOP=sway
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
  wlroots_session_start
}

session_stop() { stop_jobs "${SESSION_PIDS[@]}"; }

session_attach() {
  need swaymsg /usr/bin/python3
  [ -n "${SWAYSOCK-}" ] || die "not in a sway session"
  wlroots_attach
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
