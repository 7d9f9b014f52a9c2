#!/usr/bin/env bash
# The program on a Wayland desktop, end to end, on a compositor of its own (wayland_lib.sh):
#   bash wayland_desktop.sh VELMORA DRAG_SOURCE SKIN_BMP COMPOSITOR window|batch
# window: the window opens unframed and round with its skin; pressing on it and dragging moves
#   it (the compositor's move); a close through the compositor (Alt+F4) gives exit code 18.
# batch: files with names beyond ASCII dropped from a Qt drag source on Wayland; the dialog
#   shows its whole title and a close button only, is transient for the main window and moves
#   by its title; Enter runs the batch and the outputs are right; during it the compositor's
#   pings are answered and the cursor over the window is another (the busy one) until it
#   ends; the close box gives 1.
# shellcheck source=tests/e2e/wayland_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/wayland_lib.sh"

group=${E2E_ARGS[0]-}

check_window() {
  start_velmora
  note "window at ${VM_BOX[*]}"
  expect_round_skin "as it opens"

  # press at (x, y) in window coordinates, then drag by (dx, dy); the hot spot's neighbours
  # included. Away from the screen's edges, where a compositor may make windows stick.
  local moves=(
    "100 150  300 200"
    "175  10  -60  40"
    "195  10   30 -20"
    " 99  99 -100 -80"
  ) m px py dx dy x y
  for m in "${moves[@]}"; do
    read -r px py dx dy <<<"$m"
    x=$((VM_BOX[0] + dx))
    y=$((VM_BOX[1] + dy))
    press_drag "$px" "$py" "$dx" "$dy"
    locate_main
    [ "${VM_BOX[*]}" = "$x $y 200 200" ] ||
      bad "press at ($px, $py), drag by ($dx, $dy): window at '${VM_BOX[*]}', expected $x $y 200 200"
    has_ended "$VM_PID" && die "velmora ended during the moves"
  done
  expect_round_skin "after the moves"

  key alt+F4
  expect_exit 18 "Alt+F4"
}

# cursor_is_idle X Y: the pointer at X,Y looks as it did over the idle window.
cursor_is_idle() {
  cursor_at "$1" "$2" "$E2E_TMP/cursor_after.png"
  [ "$(differing "$E2E_TMP/cursor_idle.png" "$E2E_TMP/cursor_after.png")" -le 20 ]
}

check_batch() {
  local dir="$E2E_TMP/holiday pics ü" i
  mkdir -p "$dir"
  # source name | how it is made (convert) | the output for Width 640
  local files=(
    "my photo.jpg | -size 1024x768 gradient:navy-orange | JPEG 640x480"
    "café ünï.png | -size 300x500 gradient:red-white | PNG 480x800"
    "Ωmega ß.bmp | -size 97x97 gradient:green-blue -type truecolor | BMP 799x800"
  ) f name make want prefix sources=() outputs=() wanted=()
  for f in "${files[@]}"; do
    IFS='|' read -r name make want <<<"$f"
    read -r name <<<"$name"
    read -r want <<<"$want"
    read -r -a make <<<"$make"
    prefix=""
    [[ $name != *.bmp ]] || prefix=BMP3:
    convert "${make[@]}" "$prefix$dir/$name" || die "could not make $name"
    sources+=("$dir/$name")
    outputs+=("$dir/${name%.*}_resized.${name##*.}")
    wanted+=("$want")
  done
  # Large pictures behind them, so that the batch lasts the seconds the checks take.
  make_photos "$dir" 16 large
  for ((i = 1; i <= 16; i++)); do
    outputs+=("$dir/large${i}_resized.jpg")
    wanted+=("JPEG 640x360")
  done
  local originals last=${outputs[-1]}
  originals=$(listing "$dir")

  start_velmora
  expect_round_skin "as it opens"
  start_drag_source "${sources[@]}"
  # The cursor over the idle window, to tell the busy one from.
  local mx=$((VM_BOX[0] + 99)) my=$((VM_BOX[1] + 99))
  pointer_to "$mx" "$my"
  cursor_at "$mx" "$my" "$E2E_TMP/cursor_idle.png"

  drop
  wait_dialog "drop"
  [ -z "${VELMORA_WAYLAND_DIALOG_SHOT-}" ] || convert "$DLG_SHOT" "$VELMORA_WAYLAND_DIALOG_SHOT"
  expect_caption "the dialog"
  expect_transient "the dialog"
  # Its caption moves it (the compositor's move, from a press on the title).
  local want="$((DLG_BOX[0] + 150)) $((DLG_BOX[1] + 100)) ${DLG_BOX[2]} ${DLG_BOX[3]}"
  drag_from $((DLG_BOX[0] + DLG_BOX[2] / 2)) $((DLG_BOX[1] + 10)) 150 100
  DLG_LAST=""
  poll 30 dialog_settled || true
  [ "$DLG_LAST" = "$want" ] ||
    bad "dragging the dialog's title by (150, 100): dialog at '$DLG_LAST', expected $want"

  key ctrl+a
  type_text 640
  local from
  from=$(wc -l <"$VM_LOG")
  key Return
  wait_dialog_gone "Enter"
  # During the batch: a click on the window (a compositor checks the client is alive then),
  # and the cursor over it.
  pointer_to "$mx" "$my"
  button down
  button up
  cursor_at "$mx" "$my" "$E2E_TMP/cursor_busy.png"
  [ ! -e "$last" ] || bad "the batch was over before the checks (make the files larger)"
  wait_file "$last" || bad "the batch did not end within 30 s"
  local to pings busy_differs sent late
  to=$(wc -l <"$VM_LOG")
  pings=$(ping_report "$from" "$to")
  note "compositor pings during the batch: $pings"
  read -r _ sent _ _ _ late _ _ <<<"$pings"
  [ "$sent" -gt 0 ] || bad "no ping from the compositor during the batch"
  [ "$late" -eq 0 ] || bad "$late pings during the batch were answered late or never"
  busy_differs=$(differing "$E2E_TMP/cursor_idle.png" "$E2E_TMP/cursor_busy.png")
  note "the cursor during the batch: $busy_differs pixels unlike the idle one"
  [ "$busy_differs" -gt 20 ] ||
    bad "the cursor over the window during the batch is the idle one (see $E2E_TMP/cursor_busy.png)"
  poll 30 cursor_is_idle "$mx" "$my" || bad "the cursor after the batch is not the idle one again" \
    "(see $E2E_TMP/cursor_after.png)"

  for ((i = 0; i < ${#outputs[@]}; i++)); do
    expect_image "${outputs[$i]}" "${wanted[$i]}" "the batch"
  done
  diff <(echo "$originals") <(listing "$dir" | grep -v '_resized\.') >/dev/null ||
    bad "the sources changed"
  grep -q "drag: copy" "$E2E_TMP/drag_source.log" || bad "the drag source saw no copy"

  stop_drag_source
  locate_main
  expect_round_skin "after the batch"
  click_window "$CLOSE_X" "$CLOSE_Y"
  expect_exit 1 "close box after the batch"
}

case $group in
  window) check_window ;;
  batch) check_batch ;;
  *) die "no group '$group' (window, batch)" ;;
esac
finish
