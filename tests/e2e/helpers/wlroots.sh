# shellcheck shell=bash
# The verbs every wlroots compositor's driver shares (sourced by drivers/sway.sh): input and
# pictures through the protocols wlroots offers its clients. The pointer is a virtual one
# (zwlr_virtual_pointer_v1, wl_pointer_device.py, the session's helper), keys come from wtype's
# virtual keyboard, screenshots from grim (wlr-screencopy). Such a driver calls
# wlroots_session_start once its compositor's socket is there, and defines the window verbs
# itself.

# wlroots_session_start: (launcher) the session's pointer.
wlroots_session_start() {
  need grim wtype /usr/bin/python3
  helper_start pointer /usr/bin/python3 "$E2E_DIR/helpers/wl_pointer_device.py"
}

# wlroots_attach: (checks) what the verbs below need.
wlroots_attach() {
  need grim wtype
  [ -p "${HELPER_IN-}" ] || die "no wlroots pointer helper in this session"
}

# --- input ----------------------------------------------------------------------------------

# The pointer is the helper's virtual one; each command is answered once the compositor took
# it. (A compositor's own warp, such as sway's `seat - cursor set`, does not drive its
# interactive move.)
WLROOTS_POINTER_AT="512 384"
pointer_to() {
  helper_ask move "$1" "$2" || die "the pointer did not move to $1,$2"
  WLROOTS_POINTER_AT="$1 $2"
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
# type_held TEXT: a keyboard attached 1.5 s before the first key and kept 1.5 s after the last,
# so that what a new keyboard sets off in the compositor and the clients is over before the
# keys, as with a keyboard that is always there. (wtype reading a pipe would keep one for the
# whole check, but its keys then came late, after later steps.)
type_held() { [ -z "$1" ] || wtype -s 1500 "$1" -s 1500; }

# --- pictures -------------------------------------------------------------------------------

# wlroots_grim X Y W H FILE: wlroots' pixman renderer draws the pointer into the output, so grim
# sees it wherever it is.
wlroots_grim() { grim -g "$1,$2 $3x$4" "$5.grim.png" && convert "$5.grim.png" "PNG24:$5" && rm -f "$5.grim.png"; }

# shoot: with the pointer parked in the screen's corner for the picture, then back.
shoot() {
  local at=$WLROOTS_POINTER_AT
  pointer_to 1023 767
  wlroots_grim "$@"
  # shellcheck disable=SC2086  # two numbers
  pointer_to $at
}

cursor_shot() {
  pointer_to "$1" "$2"
  pause 0.2
  wlroots_grim $(($1 - 24)) $(($2 - 24)) 48 48 "$3"
}
