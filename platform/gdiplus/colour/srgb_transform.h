// A Little CMS transform from an embedded ICC profile to sRGB, perceptual intent as viewers
// use, or none when the profile cannot be used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "platform/gdiplus/colour/lcms_context.h"

namespace gdiplus::colour {

using Transform = std::unique_ptr<void, TransformDeleter>;

// Null when the bytes are beyond limits.h, are no profile Little CMS can read, describe
// another colour space than `space`, are of a class that does not describe pixels (device
// links, abstract profiles, named colours), or are damaged where the transform needs them.
// `inputFormat` is Little CMS's description of the pixels handed to it; the output is
// TYPE_RGB_8. The transform keeps no cache, so several threads may use it at once.
Transform TransformToSrgb(std::span<const std::uint8_t> icc, cmsColorSpaceSignature space,
                          cmsUInt32Number inputFormat);

}  // namespace gdiplus::colour
