/*
 * Builds ICC profile bytes with Little CMS from chromaticities and a parametric curve.
 * BuildRgbProfile and BuildGreyProfile check the numbers, make the tone curve, create the profile
 * from it, then have Finish name it and turn it into bytes. Library objects sit in unique_ptrs
 * with matching deleters, so an early return releases them; an empty vector means failure.
 */
#include "platform/gdiplus/colour/built_profile.h"

#include <cmath>
#include <memory>
#include <string>

#include "platform/gdiplus/colour/lcms_context.h"
#include "platform/gdiplus/colour/profile_bytes.h"

namespace gdiplus::colour {
namespace {

struct CurveFreer {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
struct MluFreer {
  void operator()(cmsMLU* mlu) const { cmsMLUfree(mlu); }
};

// y must be above zero because conversion to XYZ divides by it, and x + y may not pass 1 or z = 1
// - x - y would be negative. Red at (0.640, 0.330) leaves z = 0.030.
bool OnTheDiagram(const Chromaticity& c) {
  return std::isfinite(c.x) && std::isfinite(c.y) && c.x > 0 && c.y > 0 && c.x + c.y <= 1;
}

cmsCIExyY XyY(const Chromaticity& c) { return {c.x, c.y, 1.0}; }

// All seven params must be finite, even those the curve type does not use, and the exponent must
// be positive.
bool Usable(const TransferCurve& curve) {
  for (double p : curve.params) {
    if (!std::isfinite(p)) return false;
  }
  return curve.type >= 1 && curve.type <= 5 && curve.params[0] > 0;
}

std::unique_ptr<cmsToneCurve, CurveFreer> ToneCurve(const TransferCurve& curve) {
  return std::unique_ptr<cmsToneCurve, CurveFreer>(
      cmsBuildParametricToneCurve(LcmsContext(), curve.type, curve.params));
}

// Names the profile, marks it as describing a display, and gives its bytes.
std::vector<std::uint8_t> Finish(cmsHPROFILE profile, std::string_view description) {
  const std::unique_ptr<cmsMLU, MluFreer> name(cmsMLUalloc(LcmsContext(), 1));
  if (!name) return {};
  // A string_view need not end in a null, which cmsMLUsetASCII relies on, hence the copy.
  const std::string text(description);
  cmsMLUsetASCII(name.get(), "en", "US", text.c_str());
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, name.get());
  cmsSetDeviceClass(profile, cmsSigDisplayClass);
  return ProfileBytes(profile);
}

}  // namespace

TransferCurve GammaCurve(double gamma) { return {1, {gamma, 0, 0, 0, 0, 0, 0}}; }

// A stored 0.5 is above 0.04045, so it gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214; values
// below the threshold are divided by 12.92.
TransferCurve SrgbCurve() { return {4, {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045, 0, 0}}; }

// The straight part ends at a stored 0.081, which is 0.081 / 4.5 = 0.018 in linear light.
TransferCurve Bt709Curve() {
  return {4, {1 / 0.45, 1 / 1.099, 0.099 / 1.099, 1 / 4.5, 0.081, 0, 0}};
}

RgbPrimaries Bt709Primaries() {
  return {{0.640, 0.330}, {0.300, 0.600}, {0.150, 0.060}, {0.3127, 0.3290}};
}

RgbPrimaries DisplayP3Primaries() {
  return {{0.680, 0.320}, {0.265, 0.690}, {0.150, 0.060}, {0.3127, 0.3290}};
}

RgbPrimaries AdobeRgbPrimaries() {
  return {{0.640, 0.330}, {0.210, 0.710}, {0.150, 0.060}, {0.3127, 0.3290}};
}

const std::vector<std::uint8_t>& AdobeRgbProfile() {
  // The first call builds it, and an empty result from a failed build would be kept too. The gamma
  // is 2.19921875.
  static const std::vector<std::uint8_t> profile =
      BuildRgbProfile(AdobeRgbPrimaries(), GammaCurve(563.0 / 256.0), "Adobe RGB (1998)");
  return profile;
}

std::vector<std::uint8_t> BuildRgbProfile(const RgbPrimaries& primaries, const TransferCurve& curve,
                                          std::string_view description) {
  for (const Chromaticity& c : {primaries.red, primaries.green, primaries.blue, primaries.white}) {
    if (!OnTheDiagram(c)) return {};
  }
  if (!Usable(curve)) return {};
  const auto tone = ToneCurve(curve);
  if (!tone) return {};
  // All three channels point at one curve, which tone still owns and frees once.
  cmsToneCurve* curves[3] = {tone.get(), tone.get(), tone.get()};
  const cmsCIExyY white = XyY(primaries.white);
  const cmsCIExyYTRIPLE rgb = {XyY(primaries.red), XyY(primaries.green), XyY(primaries.blue)};
  const std::unique_ptr<void, ProfileCloser> profile(
      cmsCreateRGBProfileTHR(LcmsContext(), &white, &rgb, curves));
  if (!profile) return {};
  return Finish(profile.get(), description);
}

std::vector<std::uint8_t> BuildGreyProfile(const Chromaticity& white, const TransferCurve& curve,
                                           std::string_view description) {
  if (!OnTheDiagram(white) || !Usable(curve)) return {};
  const auto tone = ToneCurve(curve);
  if (!tone) return {};
  const cmsCIExyY whitePoint = XyY(white);
  const std::unique_ptr<void, ProfileCloser> profile(
      cmsCreateGrayProfileTHR(LcmsContext(), &whitePoint, tone.get()));
  if (!profile) return {};
  return Finish(profile.get(), description);
}

}  // namespace gdiplus::colour
