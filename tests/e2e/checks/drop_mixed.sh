#!/usr/bin/env bash
# One drop of three files whose middle one is text named .jpg: the first and the third are
# written, the middle one is passed over without a trace.
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/base.sh"

dir=$E2E_TMP/mixed
mkdir -p "$dir"
convert -size 1600x1200 gradient:white-black "$dir/first.jpg" || die "could not make first.jpg"
printf 'not a picture\n' >"$dir/not an image.jpg"
convert -size 200x400 gradient:yellow-purple "$dir/third.png" || die "could not make third.png"
originals=$(listing "$dir")

start_velmora
drop_files "$dir/first.jpg" "$dir/not an image.jpg" "$dir/third.png"
wait_dialog "mixed drop"
answer_dialog "mixed drop" Return
expect_written "$dir/third_resized.png" "the mixed drop"
expect_skin "mixed drop: after the dialog"

expect_image "$dir/first_resized.jpg" "JPEG 800x600" "mixed drop"
expect_image "$dir/third_resized.png" "PNG 400x800" "mixed drop"
[ ! -e "$dir/not an image_resized.jpg" ] || bad "an output was written for the text file"
count=$(find "$dir" -type f | wc -l)
[ "$count" -eq 5 ] || bad "$count files in the folder, expected the 3 sources and 2 outputs:" \
  "$(cd "$dir" && find . -type f -printf "%P/")"
diff <(echo "$originals") <(listing "$dir" | grep -v '_resized\.') >/dev/null ||
  bad "the sources changed"

grep -q "drag: copy" "$DRAG_OUT" || bad "the drag source saw no copy"
stop_drag_source
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box after the drop"

finish
