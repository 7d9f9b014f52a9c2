# shellcheck shell=bash
# What the checks read from a program's Wayland traffic (its WAYLAND_DEBUG log; VM_LOG for the
# program's) and from a screenshot of its dialog's title bar, whatever the compositor. Sourced by
# base.sh; only functions, ImageMagick's convert and tesseract.

# crop SHOT X Y W H OUT
crop() { convert "$1" -crop "$4x$5+$2+$3" +repage "PNG24:$6"; }

# --- what the program said to the compositor -------------------------------------------------

# toplevel TITLE [LOG]: the id (xdg_toplevel@N) of the latest toplevel given that title.
toplevel() {
  sed -n "s/.* -> \(xdg_toplevel@[0-9]*\)\.set_title(\"$1\")$/\1/p" "${2:-$VM_LOG}" | tail -1
}

# parent_of TOPLEVEL: the toplevel it was made transient for.
parent_of() { sed -n "s/.* -> $1\.set_parent(\(xdg_toplevel@[0-9]*\))$/\1/p" "$VM_LOG" | tail -1; }

# is_destroyed TOPLEVEL [LOG]: destroyed since it was last made (a destroyed object's id is
# given to the next new one).
is_destroyed() {
  awk -v t="$1" 'index($0, "new id " t ")") { made = NR } index($0, "-> " t ".destroy()") { gone = NR }
    END { exit !(gone > made) }' "${2:-$VM_LOG}"
}

# keyboard_toplevel LOG: the toplevel whose surface has the keyboard now (the last
# wl_keyboard.enter not followed by its leave), as the program was told.
keyboard_toplevel() {
  awk '
    / -> xdg_wm_base@[0-9]*\.get_xdg_surface\(/ {
      match($0, /xdg_surface@[0-9]+/); x = substr($0, RSTART, RLENGTH)
      match($0, /wl_surface@[0-9]+\)/); surface_of[x] = substr($0, RSTART, RLENGTH - 1) }
    / -> xdg_surface@[0-9]*\.get_toplevel\(/ {
      match($0, /xdg_surface@[0-9]+/); x = substr($0, RSTART, RLENGTH)
      match($0, /xdg_toplevel@[0-9]+/); top[surface_of[x]] = substr($0, RSTART, RLENGTH) }
    / wl_keyboard@[0-9]*\.enter\(/ && !/->/ {
      match($0, /wl_surface@[0-9]+/); focus = top[substr($0, RSTART, RLENGTH)] }
    / wl_keyboard@[0-9]*\.leave\(/ && !/->/ { focus = "" }
    END { print focus }' "$1"
}

# unanswered LOG FROM_LINE: the configure serials (of any xdg_surface) sent to the program after
# line FROM_LINE of LOG and not acknowledged, and the pings not answered.
unanswered() {
  tail -n +"$2" "$1" | awk '
    / xdg_surface@[0-9]*\.configure\(/ && !/->/ { s = $0; sub(/.*configure\(/, "", s); sub(/\).*/, "", s); want["configure " s] = 1 }
    /-> xdg_surface@[0-9]*\.ack_configure\(/ { s = $0; sub(/.*ack_configure\(/, "", s); sub(/\).*/, "", s); delete want["configure " s] }
    / xdg_wm_base@[0-9]*\.ping\(/ && !/->/ { s = $0; sub(/.*ping\(/, "", s); sub(/\).*/, "", s); want["ping " s] = 1 }
    /-> xdg_wm_base@[0-9]*\.pong\(/ { s = $0; sub(/.*pong\(/, "", s); sub(/\).*/, "", s); delete want["ping " s] }
    END { for (k in want) print k }'
}

# ping_report FROM TO: "sent N answered M late L worst T ms" for the compositor's pings in log
# lines FROM to TO, late meaning answered after 1 s or not at all.
ping_report() {
  sed -n "$1,$2p" "$VM_LOG" | awk '
    function stamp() { match($0, /^\[ *[0-9.]+\]/); return substr($0, 2, RLENGTH - 2) + 0 }
    function serial() { match($0, /\([0-9]+\)$/); return substr($0, RSTART + 1, RLENGTH - 2) }
    /^\[ *[0-9.]+\] xdg_wm_base@[0-9]+\.ping\(/ { sent++; at[serial()] = stamp() }
    /^\[ *[0-9.]+\]  -> xdg_wm_base@[0-9]+\.pong\(/ {
      s = serial()
      if (s in at) { d = stamp() - at[s]; answered++; if (d > worst) worst = d
                     if (d > 1000) late++
                     delete at[s] } }
    END { for (s in at) late++
          printf "sent %d answered %d late %d worst %.1f ms\n", sent, answered, late, worst }'
}

# expect_wayland_transient WHAT: the dialog was made transient for the main window.
expect_wayland_transient() {
  local main dialog parent
  main=$(toplevel "Vel Mora")
  dialog=$(toplevel "Enter New Size")
  parent=$(parent_of "$dialog")
  if [ -z "$main" ] || [ "$parent" != "$main" ]; then
    bad "$1: the dialog ($dialog) is transient for '${parent:-nothing}', not the main window ($main)"
  fi
}

# --- the dialog's title bar ----------------------------------------------------------------

# caption_columns IMAGE: the runs of columns of IMAGE (a title bar) holding anything unlike
# its background, gaps narrower than 8 pixels (letters, words) bridged: "START-END ...".
caption_columns() {
  local bg
  bg=$(convert "$1" -format "%[pixel:p{4,4}]" info:)
  convert "$1" \( +clone -fill "$bg" -colorize 100 \) -compose difference -composite \
    -colorspace gray -threshold 25% -scale "x1!" -depth 8 txt:- | awk -F'[,:]' '
    NR > 1 { x = $1 + 0; ink = ($0 !~ /gray\(0\)|#000000/)
      if (ink) { if (start == "" || x - end > 8) { if (start != "") printf "%d-%d ", start, end
                                                   start = x }
                 end = x } }
    END { if (start != "") printf "%d-%d", start, end; print "" }'
}

# check_caption SHOT X Y W WHAT [title]: the title bar at the top of the dialog whose left edge
# is at X,Y and width W in screenshot SHOT, whatever decoration it is (the compositor's or the
# client's own), shows the whole title and one button only, the close button; with "title",
# only the whole title (where the compositor draws the bar, its buttons are its own).
check_caption() {
  local bar=$E2E_TMP/caption.png text runs
  # Rows 3 to 30: the title and the buttons of a title bar some 30 to 40 pixels high (its height
  # follows the desktop's font), not its edges.
  crop "$1" "$2" $(($3 + 3)) "$4" 28 "$bar"
  convert "$bar" -scale 400% -colorspace gray "$E2E_TMP/caption_4x.png"
  text=$(tesseract "$E2E_TMP/caption_4x.png" - --psm 7 2>/dev/null | tr -s ' \n' ' ')
  note "$5: the title bar reads '$text'"
  [[ $text == *"Enter New Size"* ]] ||
    bad "$5: the title bar does not show the whole title 'Enter New Size' (see $bar)"
  read -r -a runs <<<"$(caption_columns "$bar")"
  note "$5: title bar columns with ink: ${runs[*]}"
  [ "${6-}" = title ] || [ ${#runs[@]} -eq 2 ] || bad "$5: the title bar holds ${#runs[@]} groups, expected the" \
    "title and a close button (minimise or maximise buttons? see $bar)"
}
