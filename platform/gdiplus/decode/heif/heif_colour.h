// The colours of a HEIF or AVIF image as an ICC profile for the copy: a `colr` box of type
// `prof` or `rICC` is the profile itself; one of type `nclx` names primaries and a transfer
// curve by their code points (ITU-T H.273), from which the equivalent profile is built.
#pragma once

#include <libheif/heif.h>

#include <cstdint>
#include <vector>

#include "platform/gdiplus/decode/embedded_profile.h"

namespace gdiplus {

// The profile for the image behind `handle`; empty for sRGB (BT.709 primaries with the sRGB
// curve, or codes left unspecified) and for what no profile can describe.
EmbeddedProfile HeifProfile(const heif_image_handle* handle);

// An nclx description as the codecs' libraries hand it over: the code points and the
// chromaticities of the primaries (red, green, blue, white; x then y), which both libraries
// decode from the primaries' code.
struct CicpColour {
  int primaries = 2;  // unspecified
  int transfer = 2;
  float xy[8] = {};
};

// The description as an RGB profile, or empty for sRGB and for descriptions no profile can
// carry.
std::vector<std::uint8_t> ProfileOfCicp(const CicpColour& cicp);

// A grey profile fits a monochrome image, delivered as r = g = b.
bool IsGreyProfile(const std::vector<std::uint8_t>& icc);

}  // namespace gdiplus
