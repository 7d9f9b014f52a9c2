/*
 * Turns a PNG's gAMA and cHRM values into an ICC profile, or returns an empty one where the pixels
 * are to be taken as sRGB. Whichever chunk is missing is replaced by sRGB's own curve or
 * primaries, so a profile can be built from either alone.
 */
#include "platform/gdiplus/decode/png/png_colour_chunks.h"

#include <cmath>

#include "platform/gdiplus/colour/built_profile.h"

namespace gdiplus {
namespace {

constexpr double kGamaScale = 100000.0;
// gAMA stores the encoding exponent; 1/2.2 (45455) is what writers put beside sRGB pixels.
constexpr std::uint32_t kSrgbStandInLow = 45000;
constexpr std::uint32_t kSrgbStandInHigh = 46000;
// Decoding exponents beyond these describe no display.
constexpr double kMinExponent = 0.2;
constexpr double kMaxExponent = 5.0;
constexpr double kSameChromaticity = 0.0015;

// Compares each coordinate by itself: against a red x of 0.64, 0.641 matches and 0.643 does not.
bool Near(const colour::Chromaticity& a, const colour::Chromaticity& b) {
  return std::abs(a.x - b.x) <= kSameChromaticity && std::abs(a.y - b.y) <= kSameChromaticity;
}

bool IsSrgbs(const colour::RgbPrimaries& p) {
  const colour::RgbPrimaries srgb = colour::Bt709Primaries();
  return Near(p.red, srgb.red) && Near(p.green, srgb.green) && Near(p.blue, srgb.blue) &&
         Near(p.white, srgb.white);
}

}  // namespace

EmbeddedProfile ProfileFromPngChunks(spng_ctx* ctx, bool greyPixels) {
  std::uint8_t intent = 0;
  if (spng_get_srgb(ctx, &intent) == 0) return {};
  std::uint32_t gama = 0;
  // A stored zero counts as no gAMA, which also keeps the division below from dividing by zero.
  const bool hasGama = spng_get_gama_int(ctx, &gama) == 0 && gama > 0;
  spng_chrm chrm{};
  const bool hasChrm = spng_get_chrm(ctx, &chrm) == 0;
  if (!hasGama && !hasChrm) return {};

  colour::RgbPrimaries primaries = colour::Bt709Primaries();
  if (hasChrm) {
    primaries = {{chrm.red_x, chrm.red_y},
                 {chrm.green_x, chrm.green_y},
                 {chrm.blue_x, chrm.blue_y},
                 {chrm.white_point_x, chrm.white_point_y}};
  }
  const bool srgbStandIn = hasGama && gama >= kSrgbStandInLow && gama <= kSrgbStandInHigh;
  // Chromaticities say nothing about grey pixels, so cHRM alone earns them no profile. For RGB, a
  // gAMA of 45455 beside wider primaries still builds one, because IsSrgbs fails.
  if ((!hasGama || srgbStandIn) && (!hasChrm || IsSrgbs(primaries) || greyPixels)) return {};

  // Without gAMA the curve is sRGB's, as for a file with no colour chunks at all.
  colour::TransferCurve curve = colour::SrgbCurve();
  if (hasGama) {
    // Dividing also inverts the encoding exponent into a decoding one: 45455 gives about 2.2,
    // 100000 gives 1.0. The accepted range of 0.2 to 5 thus corresponds to stored values from
    // 500000 down to 20000.
    const double exponent = kGamaScale / gama;
    if (!(exponent >= kMinExponent && exponent <= kMaxExponent)) return {};
    curve = colour::GammaCurve(exponent);
  }
  std::vector<std::uint8_t> icc =
      greyPixels ? colour::BuildGreyProfile(primaries.white, curve, "PNG gAMA")
                 : colour::BuildRgbProfile(primaries, curve, "PNG gAMA and cHRM");
  return {std::move(icc), greyPixels};
}

}  // namespace gdiplus
