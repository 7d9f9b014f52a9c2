// ICC profiles made from a description of the colours instead of read from a file: the
// primaries and white of an RGB space and its transfer curve, as PNG's gAMA/cHRM, HEIF's and
// AVIF's nclx and JPEG XL's encoded colour state them, or as a camera's EXIF colour space
// implies. The result is ordinary ICC bytes, so such a picture travels exactly like one with an
// embedded profile (carried into the copy, or converted to sRGB through it).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace gdiplus::colour {

struct Chromaticity {
  double x = 0;
  double y = 0;
};

struct RgbPrimaries {
  Chromaticity red, green, blue, white;
};

// A transfer curve as an ICC parametric curve (ICC.1 10.18; Little CMS's types 1-5), from the
// stored value to linear light: type 1 is y = x^g, type 4 the sRGB-like y = (a x + b)^g above
// d and c x below it, with params {g, a, b, c, d, (e, f)}.
struct TransferCurve {
  int type = 1;
  double params[7] = {1, 0, 0, 0, 0, 0, 0};
};

// The curves the formats name most.
TransferCurve GammaCurve(double gamma);  // y = x^gamma (a PNG gAMA of g is GammaCurve(1/g))
TransferCurve SrgbCurve();               // IEC 61966-2-1
TransferCurve Bt709Curve();              // ITU-R BT.709 / BT.601 / BT.2020 (10-bit) OETF inverse

// The published primaries of the spaces sources are tagged with.
RgbPrimaries Bt709Primaries();  // sRGB's, D65
RgbPrimaries DisplayP3Primaries();
RgbPrimaries AdobeRgbPrimaries();  // Adobe RGB (1998), D65

// Adobe RGB (1998) from its published primaries, white and 563/256 gamma, for cameras that tag
// it by EXIF convention instead of embedding it. Built once.
const std::vector<std::uint8_t>& AdobeRgbProfile();

// A display-class grey profile of that white and curve, as a PNG's gAMA describes grey pixels.
std::vector<std::uint8_t> BuildGreyProfile(const Chromaticity& white, const TransferCurve& curve,
                                           std::string_view description);

// A display-class RGB profile of those primaries and that curve on all three channels, with
// `description` as its name; empty when the description is impossible (a white or primary off
// the chromaticity diagram, colinear primaries) or Little CMS cannot build it.
std::vector<std::uint8_t> BuildRgbProfile(const RgbPrimaries& primaries, const TransferCurve& curve,
                                          std::string_view description);

}  // namespace gdiplus::colour
