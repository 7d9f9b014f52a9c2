/*
 * Makes one Little CMS transform from a CMYK profile and hands it to the converter that owns it.
 */
#include "platform/gdiplus/colour/cmyk_to_srgb.h"

namespace gdiplus::colour {

std::unique_ptr<CmykToSrgb> CmykToSrgb::FromIcc(std::span<const std::uint8_t> icc, bool inverted) {
  Transform transform =
      TransformToSrgb(icc, cmsSigCmykData, inverted ? TYPE_CMYK_8_REV : TYPE_CMYK_8);
  if (!transform) return nullptr;
  // std::make_unique cannot reach the private constructor.
  return std::unique_ptr<CmykToSrgb>(new CmykToSrgb(std::move(transform)));
}

}  // namespace gdiplus::colour
