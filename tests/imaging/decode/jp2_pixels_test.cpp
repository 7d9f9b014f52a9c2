// JPEG 2000 components as RGB over white, on pictures made by hand: the colour spaces and
// sample forms opj_compress does not write (sYCC, CMYK, signed, premultiplied opacity,
// subsampled components).
#include "platform/gdiplus/decode/jp2/jp2_pixels.h"

#include <gtest/gtest.h>
#include <openjpeg.h>

#include <memory>
#include <vector>

#include "tests/imaging/fixtures/decode_test_support.h"

namespace decode_test {
namespace {

// One component of a hand-made picture. The cases fill it by position, so the field order matters:
// {8, true, 1, {-128, 0, 127}} is 8-bit, signed, not subsampled, with three samples and no
// opacity.
struct Component {
  std::uint32_t precision = 8;
  bool isSigned = false;
  std::uint32_t dx = 1;
  // Holds the width divided by dx, rounded up: a 4-pixel row with dx 2 has two samples. MakeImage
  // copies without a bounds check, so a longer list would write past the component's buffer.
  std::vector<OPJ_INT32> samples;  // one row
  std::uint16_t alpha = 0;         // cdef's type: 1 opacity, 2 premultiplied opacity
};

// OpenJPEG allocates the image and its sample buffers, so they must go back through its own
// destroy function and not through delete.
struct ImageFree {
  void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// A one-row picture of `width` pixels.
std::unique_ptr<opj_image_t, ImageFree> MakeImage(std::uint32_t width, OPJ_COLOR_SPACE space,
                                                  const std::vector<Component>& components) {
  std::vector<opj_image_cmptparm_t> parameters(components.size());
  for (std::size_t c = 0; c < components.size(); ++c) {
    parameters[c] = {};
    parameters[c].dx = components[c].dx;
    parameters[c].dy = 1;
    // Rounds up so that a last, partly covered sample still counts: width 5 with dx 2 gives (5 +
    // 1) / 2 = 3.
    parameters[c].w = (width + components[c].dx - 1) / components[c].dx;
    parameters[c].h = 1;
    parameters[c].prec = components[c].precision;
    parameters[c].sgnd = components[c].isSigned ? 1 : 0;
  }
  std::unique_ptr<opj_image_t, ImageFree> image(
      opj_image_create(static_cast<OPJ_UINT32>(components.size()), parameters.data(), space));
  // opj_image_create sets up the components but leaves the picture's extent at zero; x0 and y0
  // stay 0, so x1 and y1 are the width and height.
  image->x1 = width;
  image->y1 = 1;
  for (std::size_t c = 0; c < components.size(); ++c) {
    std::copy(components[c].samples.begin(), components[c].samples.end(), image->comps[c].data);
    // The creation parameters have no field for opacity, so it is set on the finished component.
    image->comps[c].alpha = components[c].alpha;
  }
  return image;
}

// Runs the two steps under test on row 0: ReadingOf works out the channels, then Jp2BandRows turns
// them into RGB bytes. An invalid reading gives an empty list, which the caller's size check then
// reports.
std::vector<Rgb> Pixels(const opj_image_t& image) {
  const gdiplus::Jp2Reading reading = gdiplus::ReadingOf(image);
  // ASSERT_TRUE needs a function returning void, so this records the failure and the next line
  // leaves.
  EXPECT_TRUE(reading.valid);
  if (!reading.valid) return {};
  const gdiplus::Jp2BandRows rows(image, reading.channels);
  std::vector<std::uint8_t> rgb(std::size_t{rows.width()} * 3);
  rows.Row(0, rgb.data());
  std::vector<Rgb> pixels;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    pixels.push_back({rgb[i], rgb[i + 1], rgb[i + 2]});
  }
  return pixels;
}

struct PixelCase {
  const char* name;
  OPJ_COLOR_SPACE space;
  std::vector<Component> components;
  std::vector<Rgb> expected;
  // Handed to Near for each pixel. It is 0 where the result must be exact, 1 for the opacity cases
  // and 2 for the sYCC ones.
  int tolerance;
};
// GoogleTest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const PixelCase& c, std::ostream* os) { *os << c.name; }

class Jp2Pixels : public testing::TestWithParam<PixelCase> {};

TEST_P(Jp2Pixels, BecomeRgbOverWhite) {
  const PixelCase& c = GetParam();
  // The width comes from the expected pixels, so each component's samples must match that count.
  const auto image =
      MakeImage(static_cast<std::uint32_t>(c.expected.size()), c.space, c.components);
  const std::vector<Rgb> pixels = Pixels(*image);
  // Stops here on a mismatch, because the loop indexes both lists with the same x.
  ASSERT_EQ(pixels.size(), c.expected.size());
  for (std::size_t x = 0; x < pixels.size(); ++x) {
    EXPECT_TRUE(Near(pixels[x], c.expected[x], c.tolerance)) << "pixel " << x;
  }
}

// Worked values: 16-bit 32768 * 255 / 65535 is 127.5 and a little, so 128; signed 0 is shifted by
// 128 to 128; 12-bit 2048 * 255 / 4095 also rounds to 128. Opacity 128 lets 127 of white through:
// plain red stays 255 with 127 in green and blue, and premultiplied red is 128 + 127 = 255.
INSTANTIATE_TEST_SUITE_P(
    Components, Jp2Pixels,
    testing::Values(
        PixelCase{"grey_16bit",
                  OPJ_CLRSPC_GRAY,
                  {{16, false, 1, {0, 32768, 65535}}},
                  {kBlack, {128, 128, 128}, kWhite},
                  0},
        PixelCase{"signed_8bit",
                  OPJ_CLRSPC_GRAY,
                  {{8, true, 1, {-128, 0, 127}}},
                  {kBlack, {128, 128, 128}, kWhite},
                  0},
        PixelCase{"rgb_12bit",
                  OPJ_CLRSPC_SRGB,
                  {{12, false, 1, {4095, 0}}, {12, false, 1, {0, 2048}}, {12, false, 1, {0, 0}}},
                  {kRed, {0, 128, 0}},
                  0},
        // Full-range BT.601: Y 76, Cb 85, Cr 255 is red; 128, 128, 128 grey.
        PixelCase{"sycc",
                  OPJ_CLRSPC_SYCC,
                  {{8, false, 1, {76, 128}}, {8, false, 1, {85, 128}}, {8, false, 1, {255, 128}}},
                  {kRed, {128, 128, 128}},
                  2},
        // A bare codestream's subsampled three components: sYCC, chroma at the nearest sample.
        PixelCase{
            "subsampled_unspecified",
            OPJ_CLRSPC_UNSPECIFIED,
            {{8, false, 1, {76, 76, 29, 29}}, {8, false, 2, {85, 255}}, {8, false, 2, {255, 107}}},
            {kRed, kRed, kBlue, kBlue},
            2},
        PixelCase{"cmyk",
                  OPJ_CLRSPC_CMYK,
                  {{8, false, 1, {255, 0, 0}},
                   {8, false, 1, {0, 0, 0}},
                   {8, false, 1, {0, 0, 255}},
                   {8, false, 1, {0, 255, 0}}},
                  {{0, 255, 255}, kBlack, {255, 255, 0}},
                  0},
        PixelCase{"rgb_opacity",
                  OPJ_CLRSPC_SRGB,
                  {{8, false, 1, {255, 255, 0}},
                   {8, false, 1, {0, 0, 0}},
                   {8, false, 1, {0, 0, 0}},
                   {8, false, 1, {255, 128, 0}, 1}},
                  {kRed, {255, 127, 127}, kWhite},
                  1},
        PixelCase{"rgb_premultiplied",
                  OPJ_CLRSPC_SRGB,
                  {{8, false, 1, {255, 128}},
                   {8, false, 1, {0, 0}},
                   {8, false, 1, {0, 0}},
                   {8, false, 1, {255, 128}, 2}},
                  {kRed, {255, 127, 127}},
                  1},
        // Without a cdef box the component after the colours is opacity.
        PixelCase{"grey_and_a_second_component",
                  OPJ_CLRSPC_UNSPECIFIED,
                  {{8, false, 1, {0, 0}}, {8, false, 1, {255, 0}}},
                  {kBlack, kWhite},
                  0}),
    [](const testing::TestParamInfo<PixelCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace decode_test
