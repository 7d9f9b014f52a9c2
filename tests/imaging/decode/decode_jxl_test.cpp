// JPEG XL: lossy and lossless, grey, alpha over white, the codestream's orientation, the
// colour a file encodes given on as a profile, an animation's first frame, the Exif and xml
// boxes, and files cut short or promising more than they hold. Fixtures are made with libjxl's
// encoder (jxl_fixtures.h), so each case states what its file holds.
#include <gtest/gtest.h>
#include <jxl/encode.h>
#include <lcms2.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/gdiplus/colour/icc_primaries.h"
#include "platform/gdiplus/threads/thread.h"
#include "tests/imaging/fixtures/decode_test_support.h"
#include "tests/imaging/fixtures/jxl_fixtures.h"

namespace decode_test {
namespace {

// A frame of one colour; `channels` samples a pixel.
Bytes Flat(const JxlSpec& spec, std::initializer_list<std::uint8_t> pixel) {
  Bytes frame;
  for (std::uint32_t i = 0; i < spec.width * spec.height; ++i) {
    for (std::uint8_t sample : pixel) frame.push_back(sample);
  }
  return frame;
}

// Quadrants of four colours, (r, g, b) each: top left, top right, bottom left, bottom right.
Bytes Quadrants(std::uint32_t width, std::uint32_t height, const std::array<Rgb, 4>& colours) {
  Bytes frame;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const Rgb& c = colours[(y >= height / 2 ? 2 : 0) + (x >= width / 2 ? 1 : 0)];
      Append(frame, {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                     static_cast<std::uint8_t>(c.b)});
    }
  }
  return frame;
}

// Noise that compresses badly, so a file spans many groups and many bytes.
Bytes Noise(std::uint32_t width, std::uint32_t height) {
  Bytes frame;
  std::uint32_t state = 12345;
  for (std::uint32_t i = 0; i < width * height * 3; ++i) {
    state = state * 1103515245u + 12345u;
    frame.push_back(static_cast<std::uint8_t>(state >> 16));
  }
  return frame;
}

// How far the profile's full red lies towards red (CIELAB a*): Display P3's red is further
// out than sRGB's (a* 81 in Little CMS's D50 Lab).
double RedA(const Bytes& icc) {
  cmsHPROFILE profile = cmsOpenProfileFromMem(icc.data(), static_cast<cmsUInt32Number>(icc.size()));
  if (profile == nullptr) return 0;
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  cmsHTRANSFORM toLab =
      cmsCreateTransform(profile, TYPE_RGB_8, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  double a = 0;
  if (toLab != nullptr) {
    const std::uint8_t red[3] = {255, 0, 0};
    cmsCIELab out{};
    cmsDoTransform(toLab, red, &out, 1);
    a = out.a;
    cmsDeleteTransform(toLab);
  }
  cmsCloseProfile(lab);
  cmsCloseProfile(profile);
  return a;
}

// A little-endian EXIF block: orientation, and the resolution in dots per inch.
Bytes ExifWithOrientationAndDpi(int orientation, std::uint32_t dpi) {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto u16 = [&](unsigned v) {
    Append(b, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  const std::uint32_t rationals = 8 + 2 + 4 * 12 + 4;
  u16(4);
  u16(0x0112), u16(3), u32(1), u16(static_cast<unsigned>(orientation)), u16(0);
  u16(0x011A), u16(5), u32(1), u32(rationals);
  u16(0x011B), u16(5), u32(1), u32(rationals + 8);
  u16(0x0128), u16(3), u32(1), u16(2), u16(0);  // inches
  u32(0);
  u32(dpi), u32(1), u32(dpi), u32(1);
  return b;
}

struct PixelCase {
  const char* name;
  JxlSpec spec;
  int tolerance;
  std::array<Rgb, 4> expected;  // the quadrants' centres, as in Quadrants
};

const std::array<Rgb, 4> kQuadrants = {kRed, kGreen, kBlue, Rgb{200, 100, 50}};

JxlSpec QuadrantSpec(bool lossless) {
  JxlSpec spec;
  spec.width = 64;
  spec.height = 64;
  spec.lossless = lossless;
  spec.frames = {Quadrants(64, 64, kQuadrants)};
  return spec;
}

JxlSpec GreySpec() {
  JxlSpec spec;
  spec.channels = 1;
  spec.width = 2;
  spec.height = 2;
  spec.frames = {{0, 85, 170, 255}};
  return spec;
}

// RGBA: opaque red, transparent black, half-transparent blue, quarter (64) of (10, 20, 30).
JxlSpec AlphaSpec() {
  JxlSpec spec;
  spec.channels = 4;
  spec.width = 2;
  spec.height = 2;
  spec.frames = {{255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 128, 10, 20, 30, 64}};
  return spec;
}

// Grey and alpha: black opaque, black transparent, black half, 200 opaque.
JxlSpec GreyAlphaSpec() {
  JxlSpec spec;
  spec.channels = 2;
  spec.width = 2;
  spec.height = 2;
  spec.frames = {{0, 255, 0, 0, 0, 128, 200, 255}};
  return spec;
}

// Two frames: red, then blue. The first is the picture.
JxlSpec AnimationSpec() {
  JxlSpec spec;
  spec.width = 8;
  spec.height = 8;
  spec.frames = {Flat(spec, {255, 0, 0}), Flat(spec, {0, 0, 255})};
  return spec;
}

const PixelCase kPixelCases[] = {
    {"LosslessModular", QuadrantSpec(true), 0, kQuadrants},
    {"LossyVarDct", QuadrantSpec(false), 12, kQuadrants},
    {"Grey", GreySpec(), 0, {kBlack, Rgb{85, 85, 85}, Rgb{170, 170, 170}, kWhite}},
    // Over white: (c * a + 255 * (255 - a)) / 255.
    {"AlphaOverWhite", AlphaSpec(), 1, {kRed, kWhite, Rgb{127, 127, 255}, Rgb{194, 196, 199}}},
    {"GreyAlphaOverWhite",
     GreyAlphaSpec(),
     1,
     {kBlack, kWhite, Rgb{127, 127, 127}, Rgb{200, 200, 200}}},
    {"AnimationFirstFrame", AnimationSpec(), 0, {kRed, kRed, kRed, kRed}},
};

class JxlPixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(JxlPixelTest, DecodesToRgbOverWhite) {
  const PixelCase& c = GetParam();
  TempDir dir;
  Loaded jxl = LoadBytes(dir, MakeJxl(c.spec));
  ASSERT_EQ(jxl.open, Ok);
  ASSERT_EQ(jxl.decode, Ok);
  ASSERT_EQ(jxl.image.width, c.spec.width);
  ASSERT_EQ(jxl.image.height, c.spec.height);
  const std::uint32_t w = c.spec.width;
  const std::uint32_t h = c.spec.height;
  // At the centre of each quadrant (for 2 x 2 images, the pixel itself).
  const std::uint32_t left = w / 4;
  const std::uint32_t right = w - 1 - w / 4;
  const std::uint32_t top = h / 4;
  const std::uint32_t bottom = h - 1 - h / 4;
  EXPECT_TRUE(Near(PixelAt(jxl.image, left, top), c.expected[0], c.tolerance));
  EXPECT_TRUE(Near(PixelAt(jxl.image, right, top), c.expected[1], c.tolerance));
  EXPECT_TRUE(Near(PixelAt(jxl.image, left, bottom), c.expected[2], c.tolerance));
  EXPECT_TRUE(Near(PixelAt(jxl.image, right, bottom), c.expected[3], c.tolerance));
  EXPECT_TRUE(jxl.info.profile.icc.empty()) << "sRGB needs no profile";
}

INSTANTIATE_TEST_SUITE_P(Kinds, JxlPixelTest, ::testing::ValuesIn(kPixelCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A large lossless picture spans many groups, which libjxl finishes on several threads in any
// order: every row must still arrive whole and in its place.
TEST(JxlDecodeTest, RowsOfManyGroupsArriveInPlace) {
  JxlSpec spec;
  spec.width = 1000;
  spec.height = 700;
  spec.frames = {Noise(spec.width, spec.height)};
  TempDir dir;
  Loaded jxl = LoadBytes(dir, MakeJxl(spec));
  ASSERT_EQ(jxl.decode, Ok);
  const Bytes& samples = spec.frames[0];
  for (std::uint32_t y = 0; y < spec.height; ++y) {
    ASSERT_EQ(std::memcmp(jxl.image.row(y), samples.data() + std::size_t{y} * spec.width * 3,
                          std::size_t{spec.width} * 3),
              0)
        << "row " << y;
  }
}

// With no thread to be had, libjxl's work runs on the decoding thread alone: the same rows.
TEST(JxlDecodeTest, WithoutThreadsTheSameRows) {
  JxlSpec spec;
  spec.width = 1000;
  spec.height = 700;
  spec.lossless = false;
  spec.frames = {Noise(spec.width, spec.height)};
  TempDir dir;
  const Bytes file = MakeJxl(spec);
  Loaded threaded = LoadBytes(dir, file);
  gdiplus::threads::testing::RefuseStarts(true);
  const unsigned failedBefore = gdiplus::threads::testing::FailedStarts();
  Loaded alone = LoadBytes(dir, file, "alone");
  const unsigned failed = gdiplus::threads::testing::FailedStarts() - failedBefore;
  gdiplus::threads::testing::RefuseStarts(false);
  ASSERT_EQ(threaded.decode, Ok);
  ASSERT_EQ(alone.decode, Ok);
  EXPECT_GT(failed, 0u) << "libjxl's work went through the layer's threads";
  EXPECT_EQ(alone.image.pixels, threaded.image.pixels);
}

// The pixels come as stored; the orientation is reported for the drawing to turn, and the size
// is the stored one.
TEST(JxlDecodeTest, OrientationFromTheCodestreamPixelsAsStored) {
  for (int orientation : {1, 3, 6, 8}) {
    JxlSpec spec = QuadrantSpec(true);
    spec.width = 64;
    spec.height = 32;
    spec.frames = {Quadrants(64, 32, kQuadrants)};
    spec.orientation = orientation;
    TempDir dir;
    Loaded jxl = LoadBytes(dir, MakeJxl(spec));
    ASSERT_EQ(jxl.decode, Ok) << orientation;
    EXPECT_EQ(jxl.info.orientation, orientation);
    EXPECT_EQ(jxl.info.width, 64u);
    EXPECT_EQ(jxl.info.height, 32u);
    EXPECT_EQ(PixelAt(jxl.image, 0, 0), kRed) << orientation;
    EXPECT_EQ(PixelAt(jxl.image, 63, 31), (Rgb{200, 100, 50})) << orientation;
  }
}

// The encoded colour goes on as the profile of the delivered pixels: an RGB profile whose red
// is Display P3's, as Little CMS reads it back.
TEST(JxlDecodeTest, WideGamutColourGivesItsProfile) {
  for (bool lossless : {true, false}) {
    JxlSpec spec = QuadrantSpec(lossless);
    spec.colour = JxlColour::kDisplayP3;
    TempDir dir;
    Loaded jxl = LoadBytes(dir, MakeJxl(spec));
    ASSERT_EQ(jxl.open, Ok);
    const Bytes& icc = jxl.info.profile.icc;
    ASSERT_GE(icc.size(), 132u) << lossless;
    EXPECT_EQ(std::string(icc.begin() + 16, icc.begin() + 20), "RGB ");
    EXPECT_FALSE(jxl.info.profile.greyPixels);
    EXPECT_GT(RedA(icc), 88.0) << lossless;
  }
}

// A lossy file whose original colour was an ICC profile (Ghostscript's Adobe RGB, which libjxl
// keeps as a profile) is delivered on sRGB's curve in that profile's primaries: its gamut is
// kept, its red stays full red, and the profile given on says so.
TEST(JxlDecodeTest, LossyWithAnOriginalProfileKeepsItsGamut) {
  std::ifstream a98("/usr/share/color/icc/ghostscript/a98.icc", std::ios::binary);
  ASSERT_TRUE(a98) << "Ghostscript's profiles (libgs-common)";
  JxlSpec spec = QuadrantSpec(false);
  spec.icc.assign(std::istreambuf_iterator<char>(a98), {});
  TempDir dir;
  Loaded jxl = LoadBytes(dir, MakeJxl(spec));
  ASSERT_EQ(jxl.decode, Ok);
  const auto primaries = gdiplus::colour::PrimariesOfIcc(jxl.info.profile.icc);
  ASSERT_TRUE(primaries.has_value());
  // Adobe RGB (1998): green at (0.21, 0.71), where sRGB's is at (0.30, 0.60).
  EXPECT_NEAR(primaries->green.x, 0.21, 0.01);
  EXPECT_NEAR(primaries->green.y, 0.71, 0.01);
  EXPECT_NEAR(primaries->white.x, 0.3127, 0.002);
  EXPECT_TRUE(Near(PixelAt(jxl.image, 16, 16), kRed, 12));
  EXPECT_TRUE(Near(PixelAt(jxl.image, 48, 16), kGreen, 12));
}

// Linear light in 8 bits would band in the shadows: a lossy file is delivered on sRGB's curve
// instead, with the profile saying so, so a mid grey stays a mid grey.
TEST(JxlDecodeTest, LossyLinearLightComesOnTheSrgbCurve) {
  JxlSpec spec;
  spec.width = 16;
  spec.height = 16;
  spec.lossless = false;
  spec.colour = JxlColour::kLinearSrgb;
  spec.frames = {Flat(spec, {55, 55, 55})};  // linear 0.216 is sRGB 128
  TempDir dir;
  Loaded jxl = LoadBytes(dir, MakeJxl(spec));
  ASSERT_EQ(jxl.decode, Ok);
  EXPECT_TRUE(Near(PixelAt(jxl.image, 8, 8), Rgb{128, 128, 128}, 4));
  EXPECT_TRUE(jxl.info.profile.icc.empty()) << "delivered as sRGB";
}

// The boxes go on raw for the copy to sort out: the TIFF structure of the Exif box (past its
// offset), the XMP packet whole (compressed in the file). The codestream's orientation counts,
// never the EXIF one; EXIF gives the resolution.
TEST(JxlDecodeTest, ExifAndXmpBoxesGoOnWithTheHeader) {
  JxlSpec spec = QuadrantSpec(true);
  const Bytes tiff = ExifWithOrientationAndDpi(6, 300);
  spec.exifBox = {0, 0, 0, 0};
  spec.exifBox.insert(spec.exifBox.end(), tiff.begin(), tiff.end());
  const std::string xmp = "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>";
  spec.xmlBox.assign(xmp.begin(), xmp.end());
  TempDir dir;
  const Bytes file = MakeJxl(spec);
  Loaded jxl = LoadBytes(dir, file);
  ASSERT_EQ(jxl.open, Ok);
  EXPECT_EQ(jxl.info.metadata.exif, tiff);
  EXPECT_EQ(std::string(jxl.info.metadata.xmp.begin(), jxl.info.metadata.xmp.end()), xmp);
  EXPECT_EQ(jxl.info.orientation, 1);
  EXPECT_FLOAT_EQ(jxl.info.dpiX, 300.0f);
  EXPECT_FLOAT_EQ(jxl.info.dpiY, 300.0f);
}

TEST(JxlDecodeTest, ExifBoxWhoseOffsetLeadsNowhereIsLeftBehind) {
  JxlSpec spec = QuadrantSpec(true);
  spec.exifBox = {0, 0, 0x10, 0, 'I', 'I', 42, 0};
  TempDir dir;
  Loaded jxl = LoadBytes(dir, MakeJxl(spec));
  ASSERT_EQ(jxl.open, Ok);
  EXPECT_TRUE(jxl.info.metadata.exif.empty());
  EXPECT_EQ(jxl.decode, Ok);
}

// A bare codestream header: FF 0A, a size of 16383 x 16383, default metadata, then 200 zero
// bytes (libjxl wants some bytes past the header before it reports it).
Bytes HeaderPromising16383Squared() {
  Bytes out = {0xFF, 0x0A};
  std::uint64_t bits = 0;
  unsigned count = 0;
  auto put = [&](std::uint64_t value, unsigned n) {
    bits |= value << count;
    count += n;
  };
  put(0, 1);  // not small
  put(2, 2);  // height: 18 bits + 1
  put(16383 - 1, 18);
  put(0, 3);  // no ratio: the width follows
  put(2, 2);
  put(16383 - 1, 18);
  put(1, 1);  // metadata all default
  for (unsigned i = 0; i < count; i += 8) out.push_back(static_cast<std::uint8_t>(bits >> i));
  out.resize(out.size() + 200, 0);
  return out;
}

struct DamageCase {
  const char* name;
  bool mayOpen;  // the header is whole: open succeeds, the decode keeps what it can
};

// Cut or empty files: open or decode fails, or gives the picture with white where the data
// ended; never a crash. Rows decoded before the cut are the file's.
TEST(JxlDecodeTest, DamagedFilesFailOrKeepWhatCame) {
  JxlSpec spec;
  spec.width = 1000;
  spec.height = 700;
  spec.frames = {Noise(spec.width, spec.height)};
  const Bytes whole = MakeJxl(spec);
  const struct {
    const char* name;
    Bytes bytes;
  } cases[] = {
      {"CutAtHalf", Bytes(whole.begin(), whole.begin() + whole.size() / 2)},
      {"LastBytesMissing", Bytes(whole.begin(), whole.end() - 16)},
      {"SignatureOnly", Bytes(whole.begin(), whole.begin() + 2)},
      {"HeaderPromising16383Squared", HeaderPromising16383Squared()},
  };
  for (const auto& c : cases) {
    TempDir dir;
    Loaded jxl = LoadBytes(dir, c.bytes);
    SCOPED_TRACE(c.name);
    if (jxl.open != Ok || jxl.decode != Ok) continue;
    ASSERT_EQ(jxl.image.width, spec.width);
    // The top rows came from the file.
    EXPECT_EQ(std::memcmp(jxl.image.row(0), spec.frames[0].data(), std::size_t{spec.width} * 3), 0);
  }
}

TEST(JxlDecodeTest, HeaderPromisingMoreThanItHoldsOpensAndFailsToDecode) {
  TempDir dir;
  Loaded jxl = LoadBytes(dir, HeaderPromising16383Squared());
  ASSERT_EQ(jxl.open, Ok);
  EXPECT_EQ(jxl.info.width, 16383u);
  EXPECT_EQ(jxl.info.height, 16383u);
  EXPECT_NE(jxl.decode, Ok);
}

TEST(JxlDecodeTest, SidesBeyondTheLimitFailAtOpen) {
  JxlSpec spec;
  spec.width = (1u << 18) + 1;
  spec.height = 1;
  spec.frames = {Flat(spec, {1, 2, 3})};
  TempDir dir;
  Loaded jxl = LoadBytes(dir, MakeJxl(spec));
  EXPECT_EQ(jxl.open, OutOfMemory);
}

// Decoding again gives the same picture (a new libjxl decoder each time).
TEST(JxlDecodeTest, SecondDecodeGivesTheSameRows) {
  JxlSpec spec = QuadrantSpec(false);
  TempDir dir;
  const std::string path = dir.Write("img", MakeJxl(spec));
  std::unique_ptr<gdiplus::Decoder> decoder;
  ASSERT_EQ(gdiplus::OpenDecoder(path, decoder), Ok);
  gdiplus::RgbImage first;
  gdiplus::RgbImage second;
  ASSERT_EQ(test_support::DecodeWhole(*decoder, first, 64, 64), Ok);
  ASSERT_EQ(test_support::DecodeWhole(*decoder, second, 64, 64), Ok);
  ASSERT_EQ(first.height, second.height);
  for (std::uint32_t y = 0; y < first.height; ++y) {
    ASSERT_EQ(std::memcmp(first.row(y), second.row(y), first.stride()), 0) << y;
  }
}

}  // namespace
}  // namespace decode_test
