// The size an SVG document stands for, in CSS pixels (96 to the inch): its width and height
// where they are lengths, else what its viewBox gives, else CSS's size for a replaced element
// that states none (300 x 150).
#pragma once

#include <librsvg/rsvg.h>

namespace gdiplus {

struct SvgSize {
  double width = 0;
  double height = 0;
};

inline constexpr double kSvgDpi = 96;
inline constexpr SvgSize kSvgSizeStatedByNothing{300, 150};

// Of a fully loaded handle whose dpi is kSvgDpi.
SvgSize NaturalSvgSize(RsvgHandle* handle);

}  // namespace gdiplus
