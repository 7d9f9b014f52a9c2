#include "platform/gdiplus/decode/svg/svg_size.h"

#include "platform/gdiplus/decode/svg/rsvg_library.h"

namespace gdiplus {
namespace {

// A length that needs no viewport and no font, in pixels; -1 for any other.
double AbsolutePixels(const RsvgLength& length) {
  switch (length.unit) {
    case RSVG_UNIT_PX:
      return length.length;
    case RSVG_UNIT_IN:
      return length.length * kSvgDpi;
    case RSVG_UNIT_CM:
      return length.length * kSvgDpi / 2.54;
    case RSVG_UNIT_MM:
      return length.length * kSvgDpi / 25.4;
    case RSVG_UNIT_PT:
      return length.length * kSvgDpi / 72;
    case RSVG_UNIT_PC:
      return length.length * kSvgDpi / 6;
    default:
      return -1;  // a percentage (or the default `auto`), or a font's unit
  }
}

}  // namespace

SvgSize NaturalSvgSize(RsvgHandle* handle) {
  const RsvgLibrary& rsvg = *Rsvg();
  double width = 0;
  double height = 0;
  if (rsvg.rsvg_handle_get_intrinsic_size_in_pixels(handle, &width, &height) && width > 0 &&
      height > 0) {
    return {width, height};
  }
  gboolean hasWidth = FALSE;
  gboolean hasHeight = FALSE;
  gboolean hasViewBox = FALSE;
  RsvgLength statedWidth{};
  RsvgLength statedHeight{};
  RsvgRectangle viewBox{};
  rsvg.rsvg_handle_get_intrinsic_dimensions(handle, &hasWidth, &statedWidth, &hasHeight,
                                            &statedHeight, &hasViewBox, &viewBox);
  width = hasWidth ? AbsolutePixels(statedWidth) : -1;
  height = hasHeight ? AbsolutePixels(statedHeight) : -1;
  // A side stated as 0 (or less) shows nothing, whatever else the document says.
  if (width == 0 || height == 0 || (width < 0 && width != -1) || (height < 0 && height != -1)) {
    return {0, 0};
  }
  if (hasViewBox && viewBox.width > 0 && viewBox.height > 0) {
    if (width > 0) return {width, width * viewBox.height / viewBox.width};
    if (height > 0) return {height * viewBox.width / viewBox.height, height};
    return {viewBox.width, viewBox.height};
  }
  return {width > 0 ? width : kSvgSizeStatedByNothing.width,
          height > 0 ? height : kSvgSizeStatedByNothing.height};
}

}  // namespace gdiplus
