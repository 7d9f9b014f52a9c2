/*
 * Tests whether a drawing reached all four edges of its target, and only then replaces what the
 * target had inherited.
 */
#include "platform/gdiplus/objects/inheritance.h"

#include "platform/gdiplus/objects/bitmap.h"

namespace gdiplus {

void InheritIfCovered(const ImageObject& source, Surface& target, std::int64_t left,
                      std::int64_t top, std::uint32_t width, std::uint32_t height) {
  // The sums are 64-bit. At left -10, a target 100 wide needs a width of at least 110.
  if (left > 0 || top > 0 || left + width < target.pixels.width ||
      top + height < target.pixels.height) {
    return;
  }
  target.inherited = source.HandedOn();
}

}  // namespace gdiplus
