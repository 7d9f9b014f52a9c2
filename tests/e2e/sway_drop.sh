#!/usr/bin/env bash
# Drops on sway from a drag source on Qt's Wayland platform: several files with non-ASCII names
# in a folder with one; the New Size dialog takes the focus, is floating, transient for the main
# window (xdg_toplevel.set_parent) and over it, and its own caption (sway draws none) shows the
# whole title and a close button only; Enter runs the batch with what the dialog holds and
# every output is right; Escape writes nothing.
# shellcheck source=tests/e2e/sway_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/sway_lib.sh"

dir="$E2E_TMP/holiday pics ü"
mkdir -p "$dir"
# source name     | how it is made (convert)             | output with the defaults | after Width 640
files=(
  "my photo.jpg   | -size 1024x768 gradient:navy-orange  | JPEG 800x600 | JPEG 640x480"
  "café ünï.png   | -size 300x500 gradient:red-white     | PNG 480x800  | PNG 480x800"
  "Ωmega ß.bmp    | -size 97x97 gradient:green-blue -type truecolor | BMP 799x800 | BMP 799x800"
)
field() { awk -F'|' -v n="$2" '{ gsub(/^ +| +$/, "", $n); print $n }' <<<"$1"; }
output_of() { local n=$1; echo "$dir/${n%.*}_resized.${n##*.}"; }
sources=()
for f in "${files[@]}"; do
  name=$(field "$f" 1)
  read -r -a make_args <<<"$(field "$f" 2)"
  prefix=""
  [[ $name == *.bmp ]] && prefix="BMP3:"
  convert "${make_args[@]}" "$prefix$dir/$name" || die "could not make $name"
  sources+=("$dir/$name")
done
originals=$(listing "$dir")

park_pointer
start_velmora

note "drop 1: three files, Enter with the defaults"
drop_files "${sources[@]}"
wait_dialog "drop 1"
DLG=$(toplevel "Enter New Size")
expect_transient "drop 1"
[ "$(window_field "$DLG_WIN" 3)" = 1 ] || bad "sway does not float the dialog"
read -r -a g <<<"$(geometry "$VM_WIN")"
read -r -a d <<<"$(geometry "$DLG_WIN")"
note "dialog at ${d[*]} (x y w h), border $(window_field "$DLG_WIN" 5), main window at ${g[*]}"
((d[0] < g[0] + g[2] && g[0] < d[0] + d[2] && d[1] < g[1] + g[3] && g[1] < d[1] + d[3])) ||
  bad "the dialog (${d[*]}) is not over the main window (${g[*]})"
# The dialog draws its own caption; sway adds no title bar or border of its own.
[ "$(title_bar "$DLG_WIN" | cut -d' ' -f3)" = 0 ] ||
  bad "sway draws a title bar on the dialog too (border $(window_field "$DLG_WIN" 5))"
park_pointer
shoot "${d[@]}" "$E2E_TMP/dialog.png" || die "no screenshot of the dialog"
check_caption "$E2E_TMP/dialog.png" 0 0 "${d[2]}" "drop 1"
answer_dialog "drop 1" Return
for f in "${files[@]}"; do
  out=$(output_of "$(field "$f" 1)")
  wait_file "$out" || bad "drop 1: no $(basename "$out") after 30 s"
done
for f in "${files[@]}"; do expect_image "$(output_of "$(field "$f" 1)")" "$(field "$f" 3)" "drop 1"; done
count=$(find "$dir" -type f | wc -l)
[ "$count" -eq 6 ] || bad "drop 1: $count files in the folder, expected the 3 sources and 3 outputs"
rm -f "$dir"/*_resized.*

note "drop 2: the same files, Width 640 and Enter"
drop_files "${sources[@]}"
wait_dialog "drop 2"
answer_dialog "drop 2" ctrl+a type:640 Return
for f in "${files[@]}"; do
  out=$(output_of "$(field "$f" 1)")
  wait_file "$out" || bad "drop 2: no $(basename "$out") after 30 s"
  expect_image "$out" "$(field "$f" 4)" "drop 2"
done
rm -f "$dir"/*_resized.*

note "drop 3: Escape"
drop_files "${sources[@]}"
wait_dialog "drop 3"
answer_dialog "drop 3" Escape
sleep 0.5
[ "$(listing "$dir")" = "$originals" ] || bad "drop 3: Escape changed the folder"
grep -q '^drag: copy' "$E2E_TMP/drag_source.log" || bad "the drag source saw no drop taken"

stop_drag_source
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box"
finish
