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

// Null when the bytes are beyond limits.h, are not whole (shorter or longer than the size
// their header gives, a tag table or a tag reaching past the end), are no profile Little CMS
// can read, describe
// another colour space than `space`, are of a class that does not describe pixels (device
// links, abstract profiles, named colours), or are damaged where the transform needs them.
// `inputFormat` is Little CMS's description of the pixels handed to it; the output is
// TYPE_RGB_8. The transform keeps no cache, so several threads may use it at once.
// kCheckOnly skips the optimisation (tables sampled through the whole pipeline, which is most
// of the time a transform takes to build): such a transform proves that the profile can be
// used and is slow to run.
Transform TransformToSrgb(std::span<const std::uint8_t> icc, cmsColorSpaceSignature space,
                          cmsUInt32Number inputFormat, cmsUInt32Number flags = 0);

inline constexpr cmsUInt32Number kCheckOnly = cmsFLAGS_NOOPTIMIZE;

}  // namespace gdiplus::colour
