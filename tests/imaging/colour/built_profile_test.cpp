// Profiles built from primaries and a curve mean what the published spaces mean: pixels in a
// built sRGB profile stay as they are on the way to sRGB, wider spaces move their colours
// where those spaces put them, and impossible descriptions build nothing.
#include "platform/gdiplus/colour/built_profile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gdiplus/colour/colour_profile.h"
#include "tests/imaging/colour/through_profile.h"
#include "tests/imaging/fixtures/decode_test_support.h"

namespace decode_test {
namespace {

using namespace gdiplus::colour;

TEST(BuiltProfile, ColoursLandWhereTheirSpacePutsThem) {
  struct Case {
    const char* name;
    RgbPrimaries primaries;
    TransferCurve curve;
    Rgb in;
    Rgb srgb;  // as Little CMS's own sRGB shows it, perceptual intent
    int tolerance;
  };
  const Case cases[] = {
      {"sRGB grey", Bt709Primaries(), SrgbCurve(), {128, 128, 128}, {128, 128, 128}, 1},
      {"sRGB orange", Bt709Primaries(), SrgbCurve(), {230, 120, 30}, {230, 120, 30}, 1},
      {"gamma 1.0 mid grey is light",
       Bt709Primaries(),
       GammaCurve(1.0),
       {128, 128, 128},
       {188, 188, 188},
       2},
      {"Display P3 green is beyond sRGB's",
       DisplayP3Primaries(),
       SrgbCurve(),
       {0, 255, 0},
       {0, 255, 0},
       1},
      {"Display P3 muted red", DisplayP3Primaries(), SrgbCurve(), {180, 60, 60}, {196, 47, 54}, 2},
      {"Adobe RGB mid green",
       AdobeRgbPrimaries(),
       GammaCurve(563.0 / 256),
       {60, 160, 60},
       {0, 161, 47},
       2},
  };
  for (const Case& c : cases) {
    const auto icc = BuildRgbProfile(c.primaries, c.curve, c.name);
    ASSERT_FALSE(icc.empty()) << c.name;
    EXPECT_TRUE(Near(ThroughProfile(icc, c.in), c.srgb, c.tolerance)) << c.name;
  }
}

TEST(BuiltProfile, ImpossibleDescriptionsBuildNothing) {
  RgbPrimaries offTheDiagram = Bt709Primaries();
  offTheDiagram.white = {0.9, 0.9};
  RgbPrimaries zero = Bt709Primaries();
  zero.red = {0, 0};
  EXPECT_TRUE(BuildRgbProfile(offTheDiagram, SrgbCurve(), "x").empty());
  EXPECT_TRUE(BuildRgbProfile(zero, SrgbCurve(), "x").empty());
  EXPECT_TRUE(BuildRgbProfile(Bt709Primaries(), GammaCurve(0), "x").empty());
  EXPECT_TRUE(BuildRgbProfile(Bt709Primaries(), GammaCurve(NAN), "x").empty());
}

// Built profiles carry a fixed date, not the clock's, so that two copies of one photo made at
// different times are the same bytes.
TEST(BuiltProfile, IsDatedTheSameEveryTime) {
  const auto dateOf = [](const std::vector<std::uint8_t>& icc) {
    return std::vector<std::uint8_t>(icc.begin() + 24, icc.begin() + 36);
  };
  const std::vector<std::uint8_t> rgb = BuildRgbProfile(DisplayP3Primaries(), SrgbCurve(), "P3");
  const std::vector<std::uint8_t> grey = BuildGreyProfile({0.3127, 0.329}, GammaCurve(0.45), "g");
  ASSERT_GE(rgb.size(), 128u);
  ASSERT_GE(grey.size(), 128u);
  const std::vector<std::uint8_t> newYear = {0x07, 0xEA, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(dateOf(rgb), newYear);
  EXPECT_EQ(dateOf(grey), newYear);
}

// sRGB's encoding of a linear-light level, as the standard's formula gives it.
int SrgbOfLinear(double linear) {
  const double v = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<int>(std::lround(v * 255));
}

// sRGB's curve is steepest at black: a linear-light source's darkest levels are where a
// transform sampled at a few points and interpolated between them goes wrong first.
TEST(BuiltProfile, LinearLightIsExactInTheDarks) {
  const Chromaticity d65 = Bt709Primaries().white;
  const struct {
    const char* name;
    std::vector<std::uint8_t> icc;
    bool grey;
  } cases[] = {
      {"grey", BuildGreyProfile(d65, GammaCurve(1.0), "linear grey"), true},
      {"RGB", BuildRgbProfile(Bt709Primaries(), GammaCurve(1.0), "linear RGB"), false},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.icc.empty()) << c.name;
    const auto profile = ColourProfile::FromIcc(c.icc, c.grey);
    ASSERT_TRUE(profile) << c.name;
    gdiplus::RgbImage levels;
    levels.width = 256;
    levels.height = 1;
    for (int v = 0; v < 256; ++v) {
      const auto b = static_cast<std::uint8_t>(v);
      levels.pixels.insert(levels.pixels.end(), {b, b, b});
    }
    gdiplus::RgbImage out;
    ASSERT_EQ(profile->ToSrgb(levels, out), Ok);
    int worst = 0, worstLevel = 0;
    for (int v = 0; v < 256; ++v) {
      const int expected = SrgbOfLinear(v / 255.0);
      for (int channel = 0; channel < 3; ++channel) {
        const int error = std::abs(out.pixels[v * 3 + channel] - expected);
        if (error > worst) worst = error, worstLevel = v;
      }
    }
    EXPECT_LE(worst, 1) << c.name << ": level " << worstLevel << " is off by " << worst;
  }
}

}  // namespace
}  // namespace decode_test
