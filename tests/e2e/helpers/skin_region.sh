# shellcheck shell=bash
# The main window's rounded region against screenshots, where the window system has no window
# shapes (Wayland) and the window must leave the pixels outside its region untouched. Sourced;
# only functions, ImageMagick's convert.

# region_masks DIR: DIR/inside.png and DIR/outside.png, 200 x 200, white where a pixel is in
# (out of) the region: the square with corners rounded as CreateEllipticRgn rounds them (the
# pixels whose centres lie in the 20 x 20 corner circles).
region_masks() {
  convert -size 200x200 xc:black -fx '
    px = i + 0.5; py = j + 0.5;
    cx = px < 100 ? 10 : 190; cy = py < 100 ? 10 : 190;
    (i >= 10 && i < 190) || (j >= 10 && j < 190) || (px - cx)^2 + (py - cy)^2 <= 100' \
    "PNG24:$1/inside.png" &&
    convert "$1/inside.png" -negate "PNG24:$1/outside.png"
}

# count_differing A B MASK [THRESHOLD]: the pixels where A and B differ (by more than
# THRESHOLD, a percentage) and MASK is white.
count_differing() {
  convert "$1" "$2" -compose difference -composite -threshold "${4:-0}" -colorspace gray \
    "$3" -compose multiply -composite -format "%[fx:round(mean * w * h)]" info:
}

# region_report WINDOW BEHIND SKIN DIR: "PAINTED_OUTSIDE WRONG_INSIDE OUTSIDE_TOTAL" for the
# 200 x 200 crops WINDOW (the window as shown) and BEHIND (the same place without it). Outside,
# a level or two off is the desktop drawn again (dithered), not our painting.
region_report() {
  local dir=$4 outside_total painted wrong
  [ -e "$dir/outside.png" ] || region_masks "$dir" || return 1
  convert "$3" "PNG24:$dir/skin.png" || return 1
  outside_total=$(convert "$dir/outside.png" -colorspace gray \
    -format "%[fx:round(mean * w * h)]" info:)
  painted=$(count_differing "$1" "$2" "$dir/outside.png" 2%)
  wrong=$(count_differing "$1" "$dir/skin.png" "$dir/inside.png")
  echo "$painted $wrong $outside_total"
}
