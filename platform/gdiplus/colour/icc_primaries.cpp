/*
 * Opens an ICC profile with Little CMS and turns its red, green and blue colorants and its white
 * into xy chromaticities. The stored colorants are relative to D50, so they are first moved back
 * to the profile's own white: by the inverted adaptation matrix if there is one, else by adapting
 * to the media white, else D50 stays. A failed step gives no result at all, so a caller gets four
 * complete points or nothing.
 */
#include "platform/gdiplus/colour/icc_primaries.h"

#include <cmath>
#include <memory>

#include "platform/gdiplus/colour/lcms_context.h"

namespace gdiplus::colour {
namespace {

using Profile = std::unique_ptr<void, ProfileCloser>;

// Cofactors over the determinant, row by row. The two arrays must not overlap, since m is still
// read while out is being written.
bool Invert(const double m[9], double out[9]) {
  const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                     m[2] * (m[3] * m[7] - m[4] * m[6]);
  // Written as a negation so that a NaN determinant is refused too.
  if (!(std::abs(det) > 1e-12)) return false;
  out[0] = (m[4] * m[8] - m[5] * m[7]) / det;
  out[1] = (m[2] * m[7] - m[1] * m[8]) / det;
  out[2] = (m[1] * m[5] - m[2] * m[4]) / det;
  out[3] = (m[5] * m[6] - m[3] * m[8]) / det;
  out[4] = (m[0] * m[8] - m[2] * m[6]) / det;
  out[5] = (m[2] * m[3] - m[0] * m[5]) / det;
  out[6] = (m[3] * m[7] - m[4] * m[6]) / det;
  out[7] = (m[1] * m[6] - m[0] * m[7]) / det;
  out[8] = (m[0] * m[4] - m[1] * m[3]) / det;
  return true;
}

cmsCIEXYZ Apply(const double m[9], const cmsCIEXYZ& v) {
  return {m[0] * v.X + m[1] * v.Y + m[2] * v.Z, m[3] * v.X + m[4] * v.Y + m[5] * v.Z,
          m[6] * v.X + m[7] * v.Y + m[8] * v.Z};
}

// Divides out the brightness: D50's (0.9642, 1, 0.8249) sums to 2.7891 and gives about (0.3457,
// 0.3585). A zero, negative or NaN sum yields nothing.
std::optional<Chromaticity> ToXy(const cmsCIEXYZ& v) {
  const double sum = v.X + v.Y + v.Z;
  if (!(sum > 1e-9) || !std::isfinite(sum)) return std::nullopt;
  return Chromaticity{v.X / sum, v.Y / sum};
}

}  // namespace

std::optional<RgbPrimaries> PrimariesOfIcc(std::span<const std::uint8_t> icc) {
  const Profile profile(cmsOpenProfileFromMemTHR(LcmsContext(), icc.data(),
                                                 static_cast<cmsUInt32Number>(icc.size())));
  if (!profile || cmsGetColorSpace(profile.get()) != cmsSigRgbData) return std::nullopt;
  const cmsTagSignature tags[3] = {cmsSigRedColorantTag, cmsSigGreenColorantTag,
                                   cmsSigBlueColorantTag};
  cmsCIEXYZ colorants[3];
  for (int i = 0; i < 3; ++i) {
    const auto* xyz = static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), tags[i]));
    if (xyz == nullptr) return std::nullopt;
    // Copied because cmsReadTag's memory belongs to the profile and these values are changed
    // below.
    colorants[i] = *xyz;
  }
  const cmsCIEXYZ d50 = *cmsD50_XYZ();
  cmsCIEXYZ white = d50;
  // Little CMS reads the adaptation tag as nine doubles, row by row.
  if (const auto* chad = static_cast<const cmsFloat64Number*>(
          cmsReadTag(profile.get(), cmsSigChromaticAdaptationTag))) {
    double inverse[9];
    if (!Invert(chad, inverse)) return std::nullopt;
    // The tag maps the original white to D50, so its inverse applied to D50 gives that white back.
    white = Apply(inverse, d50);
    for (cmsCIEXYZ& c : colorants) c = Apply(inverse, c);
  } else if (const auto* media = static_cast<const cmsCIEXYZ*>(
                 cmsReadTag(profile.get(), cmsSigMediaWhitePointTag))) {
    white = *media;
    for (cmsCIEXYZ& c : colorants) {
      cmsCIEXYZ adapted;
      if (!cmsAdaptToIlluminant(&adapted, &d50, &white, &c)) return std::nullopt;
      c = adapted;
    }
  }
  const auto r = ToXy(colorants[0]);
  const auto g = ToXy(colorants[1]);
  const auto b = ToXy(colorants[2]);
  const auto w = ToXy(white);
  if (!r || !g || !b || !w) return std::nullopt;
  return RgbPrimaries{*r, *g, *b, *w};
}

}  // namespace gdiplus::colour
