#!/usr/bin/env bash
# The main window at the screen scales Qt is told of (QT_SCALE_FACTOR): as large as the scale
# makes it, and showing, pixel for pixel, the skin the generator drew for that scale (the
# corner squares, which the rounded shape leaves to the background, not compared); the close
# box still answers at its place.
# shellcheck source=tests/e2e/helpers/base.sh
source "$(dirname "${BASH_SOURCE[0]}")/../helpers/base.sh"

res=$(dirname "$SKIN")
# scale, the generator's picture, the window's side and the corner square's side in pixels
cases=(
  "1 skin.bmp 200 10"
  "1.5 skin@1.5x.png 300 15"
  "2 skin@2x.png 400 20"
  "3 skin@3x.png 600 30"
)

for case in "${cases[@]}"; do
  read -r scale picture side corner <<<"$case"
  what="QT_SCALE_FACTOR=$scale"
  note "$what"
  QT_SCALE_FACTOR=$scale start_velmora
  locate g geometry "$VM_WIN" "$what: the main window"
  [ "${g[2]}x${g[3]}" = "${side}x${side}" ] ||
    bad "$what: the window is ${g[2]}x${g[3]} pixels, expected ${side}x${side}"

  masks=(-fill black
    -draw "rectangle 0,0 $((corner - 1)),$((corner - 1))"
    -draw "rectangle $((side - corner)),0 $((side - 1)),$((corner - 1))"
    -draw "rectangle 0,$((side - corner)) $((corner - 1)),$((side - 1))"
    -draw "rectangle $((side - corner)),$((side - corner)) $((side - 1)),$((side - 1))")
  convert "$res/$picture" -alpha off "${masks[@]}" "PNG24:$E2E_TMP/want.$scale.png"
  shows_picture() {
    shoot "${g[0]}" "${g[1]}" "$side" "$side" "$E2E_TMP/got.$scale.png" || return 1
    convert "$E2E_TMP/got.$scale.png" "${masks[@]}" "PNG24:$E2E_TMP/got.$scale.png"
    differing=$(compare -metric AE "$E2E_TMP/got.$scale.png" "$E2E_TMP/want.$scale.png" null: 2>&1 |
      cut -d' ' -f1)
    [ "$differing" = 0 ]
  }
  if poll 100 shows_picture; then
    note "$what: ${side}x${side}, all $((side * side - 4 * corner * corner)) compared pixels as drawn"
  else
    compare "$E2E_TMP/got.$scale.png" "$E2E_TMP/want.$scale.png" "$E2E_TMP/diff.$scale.png" 2>/dev/null
    bad "$what: $differing pixels differ from res/$picture (see $E2E_TMP/diff.$scale.png)"
  fi

  click_window "$VM_WIN" "$(awk -v s="$scale" -v c="$CLOSE_X" 'BEGIN { print int(c * s) }')" \
    "$(awk -v s="$scale" -v c="$CLOSE_Y" 'BEGIN { print int(c * s) }')"
  expect_exit 1 "$what, close box"
done

finish
