#!/usr/bin/env bash
# Files dropped from a drag source: one dialog per drop; its answer applies to every file,
# each scaled by its own proportions, written as NAME_resized.EXT in the format of EXT beside
# the source. Escape writes nothing, and the next drop starts again from the defaults.
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/base.sh"

dir="$E2E_TMP/holiday pics ü"
mkdir -p "$dir"
# source name     | how it is made (convert)                   | output after Width 640 | output with the defaults
files=(
  "my photo.jpg   | -size 1024x768 gradient:navy-orange        | JPEG 640x480 | JPEG 800x600"
  "café ünï.png   | -size 300x500 gradient:red-white           | PNG 480x800  | PNG 480x800"
  "Ωmega ß.bmp    | -size 97x97 gradient:green-blue -type truecolor BMP3: | BMP 799x800 | BMP 799x800"
)
# The rule behind the sizes: the longer side's setting governs (the height's for a square),
# the other side is truncate(setting / governing side * other side) in double precision, so
# 97 x 97 with height 800 gives 800 / 97 * 97 = 799.99... -> 799.

field() { awk -F'|' -v n="$2" '{ gsub(/^ +| +$/, "", $n); print $n }' <<<"$1"; }
output_of() { local n=$1; echo "$dir/${n%.*}_resized.${n##*.}"; }

sources=()
for f in "${files[@]}"; do
  name=$(field "$f" 1)
  make=$(field "$f" 2)
  prefix=""
  [[ $make == *BMP3: ]] && prefix="BMP3:" && make=${make% BMP3:}
  read -r -a make_args <<<"$make"
  convert "${make_args[@]}" "$prefix$dir/$name" || die "could not make $name"
  sources+=("$dir/$name")
done
originals=$(listing "$dir")

start_velmora

note "drop 1: all three files, Width 640"
drop_files "${sources[@]}"
wait_dialog "drop 1"
answer_dialog "drop 1" ctrl+a type:640 Return
for f in "${files[@]}"; do
  out=$(output_of "$(field "$f" 1)")
  expect_written "$out" "drop 1"
done
expect_skin "drop 1: after the dialog"
for f in "${files[@]}"; do
  expect_image "$(output_of "$(field "$f" 1)")" "$(field "$f" 3)" "drop 1"
done
count=$(find "$dir" -type f | wc -l)
[ "$count" -eq 6 ] || bad "drop 1: $count files in the folder, expected the 3 sources and 3 outputs:" \
  "$(cd "$dir" && find . -type f -printf "%P/")"
after_first=$(listing "$dir")

note "drop 2: all three files, Escape"
drop_files "${sources[@]}"
wait_dialog "drop 2"
answer_dialog "drop 2" Escape
expect_skin "drop 2: after the dialog"

note "drop 3: the JPEG alone, the defaults"
drop_files "${sources[0]}"
wait_dialog "drop 3"
answer_dialog "drop 3" Return
jpeg_out=$(output_of "$(field "${files[0]}" 1)")
want=$(field "${files[0]}" 4)
is_want() { [ "$(image_info "$jpeg_out")" = "$want" ]; }
poll 300 is_want ||
  bad "drop 3: $(basename "$jpeg_out") is '$(image_info "$jpeg_out")', expected '$want'" \
    "(the defaults 800 x 800, nothing kept from drop 1)"
expect_skin "drop 3: after the dialog"

# Drop 2 wrote nothing and drop 3 only its one file: all else is as drop 1 left it.
changed=$(diff <(echo "$after_first") <(listing "$dir") | grep '^[<>]' | grep -v "$(basename "$jpeg_out")")
[ -z "$changed" ] || bad "drops 2 and 3 changed other files:" "$changed"
diff <(echo "$originals") <(listing "$dir" | grep -v '_resized\.') >/dev/null ||
  bad "the sources changed"

grep -q "drag: copy" "$DRAG_OUT" || bad "the drag source saw no copy"
stop_drag_source
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box after the drops"

finish
