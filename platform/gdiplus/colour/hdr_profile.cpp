/*
 * Samples a PQ or HLG curve into a table of linear light relative to reference white, then wraps
 * it with the given primaries into an ICC profile returned as bytes. The primaries are checked
 * first, and the table becomes one tone curve shared by the three channels. The Little CMS objects
 * sit in owning pointers, so an early empty return frees what was made before it.
 */
#include "platform/gdiplus/colour/hdr_profile.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/gdiplus/colour/lcms_context.h"
#include "platform/gdiplus/colour/profile_bytes.h"

namespace gdiplus::colour {
namespace {

constexpr int kTableEntries = 4096;
constexpr double kReferenceWhite = 203.0;  // cd/m²

struct CurveFreer {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
struct MluFreer {
  void operator()(cmsMLU* mlu) const { cmsMLUfree(mlu); }
};

// SMPTE ST 2084: the signal to absolute luminance, up to 10000 cd/m².
double PqToNits(double signal) {
  const double m1 = 2610.0 / 16384, m2 = 2523.0 / 4096 * 128;
  const double c1 = 3424.0 / 4096, c2 = 2413.0 / 4096 * 32, c3 = 2392.0 / 4096 * 32;
  const double p = std::pow(signal, 1 / m2);
  // Signal 1 gives p = 1, where p - c1 and c2 - c3 * p are both 0.1640625, so the result is 10000.
  // At signal 0, p - c1 is negative; without the max, a negative base raised to a fraction would
  // give NaN.
  return 10000 * std::pow(std::max(p - c1, 0.0) / (c2 - c3 * p), 1 / m1);
}

// BT.2100 HLG: the inverse OETF to scene light, then the OOTF of a 1000 cd/m² display.
double HlgToNits(double signal) {
  const double a = 0.17883277, b = 1 - 4 * a, c = 0.5 - a * std::log(4 * a);
  // Signal 0.5 gives scene light 0.25 / 3 = 0.083, about 51 cd/m² after the 1.2 power.
  const double scene = signal <= 0.5 ? signal * signal / 3 : (std::exp((signal - c) / a) + b) / 12;
  return 1000 * std::pow(scene, 1.2);
}

// y must be above 0 because xyY becomes XYZ by dividing by it; x + y above 1 would make z
// negative.
bool OnTheDiagram(const Chromaticity& c) {
  return std::isfinite(c.x) && std::isfinite(c.y) && c.x > 0 && c.y > 0 && c.x + c.y <= 1;
}

}  // namespace

std::vector<std::uint8_t> BuildHdrRgbProfile(const RgbPrimaries& primaries, HdrCurve curve,
                                             std::string_view description) {
  for (const Chromaticity& c : {primaries.red, primaries.green, primaries.blue, primaries.white}) {
    if (!OnTheDiagram(c)) return {};
  }
  float table[kTableEntries];
  for (int i = 0; i < kTableEntries; ++i) {
    const double signal = static_cast<double>(i) / (kTableEntries - 1);
    const double nits = curve == HdrCurve::kPq ? PqToNits(signal) : HlgToNits(signal);
    // HLG signal 0.75 is about 203 cd/m² and lands at 1.0; brighter entries clip there.
    table[i] = static_cast<float>(std::clamp(nits / kReferenceWhite, 0.0, 1.0));
  }
  const cmsContext context = LcmsContext();
  const std::unique_ptr<cmsToneCurve, CurveFreer> tone(
      cmsBuildTabulatedToneCurveFloat(context, kTableEntries, table));
  if (!tone) return {};
  cmsToneCurve* curves[3] = {tone.get(), tone.get(), tone.get()};
  const cmsCIExyY white = {primaries.white.x, primaries.white.y, 1.0};
  const cmsCIExyYTRIPLE rgb = {{primaries.red.x, primaries.red.y, 1.0},
                               {primaries.green.x, primaries.green.y, 1.0},
                               {primaries.blue.x, primaries.blue.y, 1.0}};
  const std::unique_ptr<void, ProfileCloser> profile(
      cmsCreateRGBProfileTHR(context, &white, &rgb, curves));
  if (!profile) return {};
  const std::unique_ptr<cmsMLU, MluFreer> name(cmsMLUalloc(context, 1));
  if (!name) return {};
  // A string_view need not end in a zero, which cmsMLUsetASCII relies on.
  const std::string text(description);
  cmsMLUsetASCII(name.get(), "en", "US", text.c_str());
  cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, name.get());
  cmsSetDeviceClass(profile.get(), cmsSigDisplayClass);
  return ProfileBytes(profile.get());
}

}  // namespace gdiplus::colour
