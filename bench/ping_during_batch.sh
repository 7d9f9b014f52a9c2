#!/usr/bin/env bash
# How alive the window stays during a batch: drops forty 5120 x 2880 photographs (made once
# with ImageMagick's plasma, in PHOTO_DIR), confirms the dialog, and pings the window as a
# window manager does every 100 ms until the last output is written. Prints the pings' line
# (see tests/e2e/x_probe), the batch's length, and how much of the skin a screenshot shows
# after another window covered ours mid-batch (the shot is kept as SHOT_OUT if given).
#   scripts/with-session.sh x11 bash bench/ping_during_batch.sh VELMORA DRAG_SOURCE SKIN_BMP \
#     X_PROBE [PHOTO_DIR] [SHOT_OUT]
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/helpers/base.sh"

PROBE=${E2E_ARGS[0]-}
photos=${E2E_ARGS[1]:-/tmp/velmora-ping-photos}
shot_out=${E2E_ARGS[2]-}
[ -x "$PROBE" ] || die "no X probe given"
COUNT=40

mkdir -p "$photos"
if [ ! -e "$photos/photo$COUNT.jpg" ]; then
  convert -size 5120x2880 plasma:fractal -quality 90 "$photos/photo1.jpg" || die "convert failed"
  for ((i = 2; i <= COUNT; i++)); do cp "$photos/photo1.jpg" "$photos/photo$i.jpg"; done
fi
dir="$E2E_TMP/photos"
mkdir -p "$dir"
sources=()
for ((i = 1; i <= COUNT; i++)); do
  ln "$photos/photo$i.jpg" "$dir/photo$i.jpg" 2>/dev/null || cp "$photos/photo$i.jpg" "$dir/"
  sources+=("$dir/photo$i.jpg")
done
last_output="$dir/photo${COUNT}_resized.jpg"

start_velmora
drop_files "${sources[@]}"
wait_dialog "batch"
answer_dialog "batch" Return
started=$(date +%s.%N)
"$PROBE" ping "$VM_WIN" "$last_output" >"$E2E_TMP/ping.log" &
ping_pid=$!
locate g geometry "$VM_WIN" "the main window"
sleep 0.5
"$PROBE" cover "${g[0]}" "${g[1]}" 200 200 300
sleep 0.5
shows_skin "${g[0]}" "${g[1]}"
[ -n "$shot_out" ] && cp "$LAST_SHOT" "$shot_out"
[ -e "$last_output" ] && note "(the batch ended before the screenshot)"
wait_file "$last_output"
ended=$(date +%s.%N)
wait "$ping_pid"
echo "pings: $(cat "$E2E_TMP/ping.log")"
echo "batch: $(awk -v a="$started" -v b="$ended" "BEGIN { printf \"%.1f\", b - a }") s after the dialog closed"
echo "screenshot mid-batch, after a cover: $LAST_DIFF of 40000 pixels differ from the skin"
click_window "$VM_WIN" "$CLOSE_X" "$CLOSE_Y"
expect_exit 1 "close box after the batch"
finish
