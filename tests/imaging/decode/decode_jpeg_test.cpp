// JPEG: the colour layouts users' cameras and editors write, DCT scaling, density and EXIF,
// truncated files.
#include <gtest/gtest.h>

#include "tests/imaging/fixtures/decode_fixtures.h"
#include "tests/support/whole_image_decode.h"

namespace decode_test {
namespace {

// 32 x 32 in four flat quadrants; flat 8 x 8 blocks survive JPEG almost exactly.
const Rgb kQuadrants[4] = {kRed, kGreen, kBlue, {255, 255, 0}};

// The lower half adds 2 to the index and the right half adds 1, so (27, 4) gives green and (4, 27)
// blue. The borders lie at 16, a multiple of both the 8-pixel block and the 16-pixel chroma block
// of 4:2:0, so no block mixes two colours, even with halved chroma.
Rgb QuadrantAt(std::uint32_t x, std::uint32_t y) {
  return kQuadrants[(y >= 16 ? 2 : 0) + (x >= 16 ? 1 : 0)];
}

// Gives the same quadrants in the number of samples a pixel that the kind stores: one for grey,
// four for the two ink kinds, three for the rest.
Bytes QuadrantPixels(JpegKind kind) {
  Bytes rgb = RgbPixels(32, 32, QuadrantAt);
  if (kind == JpegKind::kGrey) {
    Bytes grey;
    for (std::size_t i = 0; i < rgb.size(); i += 3) grey.push_back(rgb[i]);  // the red channel
    return grey;
  }
  if (kind != JpegKind::kCmyk && kind != JpegKind::kYcck) return rgb;
  // Adobe's inverted CMYK: 255 means no ink. Red is magenta and yellow ink, so c' = 255,
  // m' = y' = 0, k' = 255.
  Bytes cmyk;
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    // With k' = 255 the red of the result is c' * 255 / 255 = c', and likewise for the others, so
    // the RGB bytes serve unchanged as the three inverted inks.
    cmyk.insert(cmyk.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 255});
  }
  return cmyk;
}

// The fields are filled by position in kLayouts, so their order matters. lumaH and lumaV are the
// luma sampling factors: 2 and 2 is 4:2:0, 2 and 1 is 4:2:2, 1 and 1 keeps full chroma.
struct LayoutCase {
  const char* name;
  JpegKind kind;
  int lumaH;
  int lumaV;
  bool progressive;
  unsigned restartRows;
};

const LayoutCase kLayouts[] = {
    {"Grey", JpegKind::kGrey, 1, 1, false, 0},
    {"YCbCr420", JpegKind::kYCbCr, 2, 2, false, 0},
    {"YCbCr422", JpegKind::kYCbCr, 2, 1, false, 0},
    {"YCbCr444", JpegKind::kYCbCr, 1, 1, false, 0},
    {"Progressive420", JpegKind::kYCbCr, 2, 2, true, 0},
    {"ProgressiveGrey", JpegKind::kGrey, 1, 1, true, 0},
    {"RestartMarkers", JpegKind::kYCbCr, 2, 2, false, 1},
    {"StoredRgb", JpegKind::kRgb, 1, 1, false, 0},
    {"AdobeCmyk", JpegKind::kCmyk, 1, 1, false, 0},
    {"AdobeYcck", JpegKind::kYcck, 1, 1, false, 0},
};

class JpegLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(JpegLayoutTest, DecodesEachQuadrantToItsColour) {
  const LayoutCase& c = GetParam();
  JpegSpec spec;
  spec.width = 32;
  spec.height = 32;
  spec.kind = c.kind;
  spec.lumaH = c.lumaH;
  spec.lumaV = c.lumaV;
  spec.progressive = c.progressive;
  spec.restartRows = c.restartRows;
  spec.pixels = QuadrantPixels(c.kind);
  TempDir dir;
  Loaded jpeg = LoadBytes(dir, MakeJpeg(spec));
  ASSERT_EQ(jpeg.open, Ok);
  ASSERT_EQ(jpeg.decode, Ok);
  ASSERT_EQ(jpeg.image.width, 32u);
  ASSERT_EQ(jpeg.image.height, 32u);
  // 4 and 27 lie in the outermost 8 x 8 blocks of each side, far enough from the border at 16 that
  // smoothing of enlarged chroma cannot bring in a neighbour's colour.
  for (std::uint32_t y : {4u, 27u}) {
    for (std::uint32_t x : {4u, 27u}) {
      Rgb expected = QuadrantAt(x, y);
      // Matches the red channel QuadrantPixels stores for grey; a weighted luminance would be a
      // different number.
      if (c.kind == JpegKind::kGrey) expected = {expected.r, expected.r, expected.r};
      EXPECT_TRUE(Near(PixelAt(jpeg.image, x, y), expected, 12)) << x << ", " << y;
    }
  }
}

// The case names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, JpegLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegDecoder, CmykInkMixesLikePrint) {
  // Half-inverted values: c' = 128 with no black gives r = 128 * 255 / 255; k' = 128 halves
  // everything.
  JpegSpec spec;
  spec.width = 8;
  spec.height = 8;
  spec.kind = JpegKind::kCmyk;
  spec.lumaH = spec.lumaV = 1;
  // At 1 x 1 sampling the whole picture is one 8 x 8 block with an edge across its middle. Coarser
  // quantisation would ring around that edge and break the tolerance of 3.
  spec.quality = 100;
  // 32 pixels are four rows of 8: this fills rows 0 to 3, the next line rows 4 to 7, and the
  // checks at y = 1 and y = 6 take one from each.
  for (int i = 0; i < 32; ++i) spec.pixels.insert(spec.pixels.end(), {128, 255, 255, 255});
  for (int i = 0; i < 32; ++i) spec.pixels.insert(spec.pixels.end(), {255, 255, 255, 128});
  TempDir dir;
  Loaded jpeg = LoadBytes(dir, MakeJpeg(spec));
  ASSERT_EQ(jpeg.decode, Ok);
  EXPECT_TRUE(Near(PixelAt(jpeg.image, 1, 1), {128, 255, 255}, 3));
  EXPECT_TRUE(Near(PixelAt(jpeg.image, 1, 6), {128, 128, 128}, 3));
}

// Both sides must cover the minimum: 800 x 600 with 100 x 76 asked goes to 1/4, as 75 rows are one
// too few. Sizes round up, so 801 x 601 at 1/8 is 101 x 76. A minimum beyond the stored size gives
// the stored size, never an enlargement.
struct ScaleCase {
  std::uint32_t width;
  std::uint32_t height;
  std::uint32_t minWidth;
  std::uint32_t minHeight;
  std::uint32_t expectWidth;
  std::uint32_t expectHeight;
};

// The smallest of 1/8, 1/4, 1/2, 1/1 whose (rounded-up) size still covers the minimum.
const ScaleCase kScales[] = {
    {800, 600, 0, 0, 100, 75},        {800, 600, 100, 75, 100, 75},   {800, 600, 101, 75, 200, 150},
    {800, 600, 100, 76, 200, 150},    {800, 600, 400, 300, 400, 300}, {800, 600, 401, 1, 800, 600},
    {800, 600, 1600, 1200, 800, 600}, {801, 601, 101, 76, 101, 76},   {20, 20, 1, 1, 3, 3},
};

class JpegScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(JpegScaleTest, PicksTheSmallestScaleThatCoversTheMinimum) {
  const ScaleCase& c = GetParam();
  JpegSpec spec;
  spec.width = c.width;
  spec.height = c.height;
  // One flat colour, so the centre pixel is the same at every scale and the check below needs no
  // knowledge of the filter.
  spec.pixels = RgbPixels(c.width, c.height, [](std::uint32_t, std::uint32_t) { return kBlue; });
  TempDir dir;
  std::unique_ptr<gdiplus::Decoder> decoder;
  ASSERT_EQ(gdiplus::OpenDecoder(dir.Write("a.jpg", MakeJpeg(spec)), decoder), Ok);
  EXPECT_EQ(decoder->info().width, c.width);  // the header reports the stored size
  gdiplus::RgbImage image;
  ASSERT_EQ(test_support::DecodeWhole(*decoder, image, c.minWidth, c.minHeight), Ok);
  EXPECT_EQ(image.width, c.expectWidth);
  EXPECT_EQ(image.height, c.expectHeight);
  // Three bytes a pixel, with no padding at the row ends.
  EXPECT_EQ(image.pixels.size(), std::size_t{c.expectWidth} * c.expectHeight * 3);
  EXPECT_TRUE(Near(PixelAt(image, image.width / 2, image.height / 2), kBlue, 8));
  // Decoding again at another scale works on the same decoder.
  ASSERT_EQ(test_support::DecodeWhole(*decoder, image, c.width, c.height), Ok);
  EXPECT_EQ(image.width, c.width);
}

INSTANTIATE_TEST_SUITE_P(Scales, JpegScaleTest, ::testing::ValuesIn(kScales));

// The base that other tests alter one or two fields of. Its sides differ, so a picture turned by
// its orientation would show in the width.
JpegSpec Small() {
  JpegSpec spec;
  spec.width = 16;
  spec.height = 8;
  spec.pixels = RgbPixels(16, 8, [](std::uint32_t, std::uint32_t) { return kRed; });
  return spec;
}

TEST(JpegDecoder, JfifDensityGivesTheResolution) {
  struct Case {
    std::uint8_t unit;
    std::uint16_t x;
    std::uint16_t y;
    float dpiX;
    float dpiY;
  };
  // Per centimetre is multiplied by 2.54: 100 gives 254 and 40 gives 101.6. Without a unit, or
  // with a density of zero, the resolution falls back to 96.
  const Case cases[] = {
      {1, 300, 150, 300, 150},
      {2, 100, 40, 254, 101.6f},  // dots per centimetre
      {0, 2, 1, 96, 96},          // aspect ratio only
      {1, 0, 0, 96, 96},
  };
  TempDir dir;
  for (const Case& c : cases) {
    JpegSpec spec = Small();
    spec.densityUnit = c.unit;
    spec.xDensity = c.x;
    spec.yDensity = c.y;
    Loaded jpeg = LoadBytes(dir, MakeJpeg(spec));
    ASSERT_EQ(jpeg.open, Ok);
    EXPECT_NEAR(jpeg.info.dpiX, c.dpiX, 0.01) << int{c.unit} << " " << c.x;
    EXPECT_NEAR(jpeg.info.dpiY, c.dpiY, 0.01) << int{c.unit} << " " << c.y;
  }
}

// APP1 "Exif" with orientation 6 and a resolution of 180 x 72 per inch.
Bytes CameraExif() {
  // Six bytes of "Exif" come first, then the TIFF structure: little-endian, the directory at
  // offset 8, four entries. Offsets count from the first 'I', not from the start of the block.
  Bytes b = {'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 4, 0};
  // Writes one 12-byte directory entry with a count of 1. Only the low 16 bits of the value are
  // stored, so larger values or offsets would be cut.
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    b.insert(b.end(),
             {static_cast<std::uint8_t>(tag), static_cast<std::uint8_t>(tag >> 8),
              static_cast<std::uint8_t>(type), 0, 1, 0, 0, 0, static_cast<std::uint8_t>(value),
              static_cast<std::uint8_t>(value >> 8), 0, 0});
  };
  entry(0x0112, 3, 6);
  entry(0x011A, 5, 62);  // rationals follow the IFD: 8 + 2 + 4 * 12 + 4 = 62
  // The second rational, 8 bytes after the first. An entry added above would move both offsets by
  // 12.
  entry(0x011B, 5, 70);
  entry(0x0128, 3, 2);
  b.insert(b.end(), {0, 0, 0, 0});
  b.insert(b.end(), {180, 0, 0, 0, 1, 0, 0, 0, 72, 0, 0, 0, 1, 0, 0, 0});
  return b;
}

TEST(JpegDecoder, ExifGivesTheOrientationAndTheResolutionWhenJfifHasNone) {
  TempDir dir;
  JpegSpec camera = Small();
  camera.jfif = false;
  camera.app1 = CameraExif();
  Loaded a = LoadBytes(dir, MakeJpeg(camera), "camera.jpg");
  ASSERT_EQ(a.open, Ok);
  EXPECT_EQ(a.info.orientation, 6);
  EXPECT_FLOAT_EQ(a.info.dpiX, 180);
  EXPECT_FLOAT_EQ(a.info.dpiY, 72);
  EXPECT_EQ(a.info.width, 16u);  // stored, not turned
  ASSERT_EQ(a.decode, Ok);
  EXPECT_EQ(a.image.width, 16u);

  // The copy keeps the EXIF block, so the orientation still comes from there while the resolution
  // changes from 180 to 300.
  JpegSpec edited = camera;  // an editor added JFIF with its own density: JFIF wins
  edited.jfif = true;
  edited.densityUnit = 1;
  edited.xDensity = edited.yDensity = 300;
  Loaded b = LoadBytes(dir, MakeJpeg(edited), "edited.jpg");
  ASSERT_EQ(b.open, Ok);
  EXPECT_EQ(b.info.orientation, 6);
  EXPECT_FLOAT_EQ(b.info.dpiX, 300);

  JpegSpec plain = Small();  // JFIF without units, no EXIF
  Loaded c = LoadBytes(dir, MakeJpeg(plain), "plain.jpg");
  EXPECT_EQ(c.info.orientation, 1);
  EXPECT_FLOAT_EQ(c.info.dpiX, 96);
}

TEST(JpegDecoder, ReadsAnExifBlockLibexifStyleInBigEndian) {
  JpegSpec spec = Small();
  // Covers the byte order CameraExif does not: a big-endian 8 is stored as 00 08, which would read
  // as 2048 the other way round.
  spec.app1 = ExifWithOrientation(8, true, true);
  TempDir dir;
  Loaded jpeg = LoadBytes(dir, MakeJpeg(spec));
  ASSERT_EQ(jpeg.open, Ok);
  EXPECT_EQ(jpeg.info.orientation, 8);
}

// Red above blue, with enough texture that the entropy-coded data, not the tables, makes up
// most of the file.
JpegSpec Stripes(bool progressive) {
  JpegSpec spec;
  spec.width = 128;
  spec.height = 128;
  spec.progressive = progressive;
  spec.pixels = RgbPixels(128, 128, [](std::uint32_t x, std::uint32_t y) {
    // The grain runs from 0 to 15, so a channel strays at most 15 from pure red or blue. At (10,
    // 2) it is 96 % 16 = 0, at (10, 120) it is 1630 % 16 = 14, both well inside the tolerances of
    // the tests below.
    const int grain = static_cast<int>((x * 7 + y * 13) % 16);
    return y < 64 ? Rgb{255 - grain, grain, grain} : Rgb{grain, grain, 255 - grain};
  });
  return spec;
}

TEST(JpegDecoder, TruncatedBaselineKeepsWhatArrived) {
  Bytes file = MakeJpeg(Stripes(false));
  file.resize(file.size() * 3 / 4);
  TempDir dir;
  Loaded jpeg = LoadBytes(dir, file);
  ASSERT_EQ(jpeg.open, Ok);
  ASSERT_EQ(jpeg.decode, Ok);
  ASSERT_EQ(jpeg.image.height, 128u);
  // Baseline data runs from top to bottom, so only a row near the top is sure to come before the
  // cut. The height stays 128 all the same.
  EXPECT_TRUE(Near(PixelAt(jpeg.image, 10, 2), kRed, 24));
}

TEST(JpegDecoder, TruncatedProgressiveKeepsTheFirstScans) {
  Bytes file = MakeJpeg(Stripes(true));
  file.resize(file.size() * 2 / 3);
  TempDir dir;
  Loaded jpeg = LoadBytes(dir, file);
  ASSERT_EQ(jpeg.open, Ok);
  ASSERT_EQ(jpeg.decode, Ok);
  // The DC scan came first, so the colours are there even without the detail.
  EXPECT_TRUE(Near(PixelAt(jpeg.image, 10, 2), kRed, 40));
  // Unlike in the baseline case, the bottom can be checked too, as each scan's coefficients span
  // the whole picture.
  EXPECT_TRUE(Near(PixelAt(jpeg.image, 10, 120), kBlue, 40));
}

TEST(JpegDecoder, HeaderCutShortDoesNotLoad) {
  Bytes file = MakeJpeg(Small());
  TempDir dir;
  // Each length must stay within the file's size, or the iterator would run past its end. The
  // failure has to come from open, which reads the header.
  for (std::size_t n : {3, 20, 100, 150}) {
    Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_NE(LoadBytes(dir, cut).open, Ok) << n;
  }
}

TEST(JpegDecoder, GarbageAfterTheSignatureDoesNotLoad) {
  // A start marker, then an APP0 segment of length 2, which is the length field alone, so the next
  // marker is due at once. The filler's only 0xFF is at i = 83 (3071 = 11 * 256 + 255), followed
  // by 0x24, so no frame header ever comes.
  Bytes file = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x02};
  for (int i = 0; i < 200; ++i) file.push_back(static_cast<std::uint8_t>(i * 37));
  TempDir dir;
  EXPECT_NE(LoadBytes(dir, file).open, Ok);
}

}  // namespace
}  // namespace decode_test
