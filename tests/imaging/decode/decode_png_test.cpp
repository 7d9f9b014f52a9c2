// PNG: every colour type and bit depth, transparency over white, Adam7, pHYs and eXIf,
// damaged and truncated files.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/imaging/fixtures/decode_fixtures.h"
#include "tests/support/whole_image_decode.h"

namespace decode_test {
namespace {

// Packs `values` (each < 2^depth) into PNG rows of `perRow` samples.
Bytes Pack(const std::vector<unsigned>& values, std::size_t perRow, unsigned depth) {
  Bytes out;
  // The size of `values` must be a multiple of perRow, because the inner loops read perRow values
  // from each start without checking the end.
  for (std::size_t start = 0; start < values.size(); start += perRow) {
    if (depth == 16) {
      for (std::size_t i = 0; i < perRow; ++i) {
        auto v = static_cast<std::uint16_t>(values[start + i]);
        std::uint8_t b[2];
        std::memcpy(b, &v, 2);  // host order, as SPNG_FMT_PNG takes it
        out.insert(out.end(), b, b + 2);
      }
      continue;
    }
    // The accumulator starts afresh for each row, as every PNG row begins on a byte boundary.
    unsigned acc = 0;
    unsigned bits = 0;
    for (std::size_t i = 0; i < perRow; ++i) {
      // The first sample ends up in the highest bits, the order PNG uses.
      acc = acc << depth | values[start + i];
      bits += depth;
      // Depths 1, 2, 4 and 8 all divide 8, so the count meets 8 exactly and no sample is split
      // between bytes.
      if (bits == 8) {
        out.push_back(static_cast<std::uint8_t>(acc));
        acc = bits = 0;
      }
    }
    // Pads a short last byte with zeros on the right. The 1-bit row {1, 0} gives binary 10,
    // shifted by 6 to 0x80.
    if (bits != 0) out.push_back(static_cast<std::uint8_t>(acc << (8 - bits)));
  }
  return out;
}

// Samples and expected colours both run left to right with the top row first.
struct ColorCase {
  const char* name;
  std::uint8_t colorType;
  std::uint8_t depth;
  std::vector<unsigned> samples;  // 2 x 2 pixels, all channels
  std::vector<Rgb> expected;
};

// One and two thirds of 255. The 2-bit levels 1 and 2 scale by 85 and the 4-bit levels 5 and 10 by
// 17, so every grey depth can share the same expected colours.
const Rgb kGrey85{85, 85, 85};
const Rgb kGrey170{170, 170, 170};

// 16-bit samples are 0xABAB-shaped so that every reduction to 8 bits gives 0xAB.
const ColorCase kColorCases[] = {
    {"Grey1", 0, 1, {0, 1, 1, 0}, {kBlack, kWhite, kWhite, kBlack}},
    {"Grey2", 0, 2, {0, 1, 2, 3}, {kBlack, kGrey85, kGrey170, kWhite}},
    {"Grey4", 0, 4, {0, 5, 10, 15}, {kBlack, kGrey85, kGrey170, kWhite}},
    {"Grey8", 0, 8, {0, 85, 170, 255}, {kBlack, kGrey85, kGrey170, kWhite}},
    {"Grey16", 0, 16, {0, 0x5555, 0xAAAA, 0xFFFF}, {kBlack, kGrey85, kGrey170, kWhite}},
    {"Rgb8", 2, 8, {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3}, {kRed, kGreen, kBlue, {1, 2, 3}}},
    {"Rgb16",
     2,
     16,
     {0xFFFF, 0, 0, 0, 0xFFFF, 0, 0, 0, 0xFFFF, 0x0101, 0x0202, 0x0303},
     {kRed, kGreen, kBlue, {1, 2, 3}}},
    // Grey + alpha: opaque, transparent, half (128 of 255) over white.
    {"GreyAlpha8",
     4,
     8,
     {0, 255, 0, 0, 0, 128, 200, 255},
     {kBlack, kWhite, {127, 127, 127}, {200, 200, 200}}},
    {"GreyAlpha16",
     4,
     16,
     {0, 0xFFFF, 0, 0, 0, 0x8080, 0xC8C8, 0xFFFF},
     {kBlack, kWhite, {127, 127, 127}, {200, 200, 200}}},
    {"Rgba8",
     6,
     8,
     {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128, 10, 20, 30, 64},
     // 64/255 of (10, 20, 30) over white: (c * 64 + 255 * 191) / 255, rounded
     {kRed, kWhite, {127, 127, 255}, {194, 196, 199}}},
    {"Rgba16",
     6,
     16,
     {0xFFFF, 0, 0, 0xFFFF, 0, 0xFFFF, 0, 0, 0, 0, 0xFFFF, 0x8080, 0x0A0A, 0x1414, 0x1E1E, 0x4040},
     {kRed, kWhite, {127, 127, 255}, {194, 196, 199}}},
};

class PngColorTest : public ::testing::TestWithParam<ColorCase> {};

TEST_P(PngColorTest, DecodesToRgbOverWhite) {
  const ColorCase& c = GetParam();
  // There are four pixels in each case, so 16 samples mean four channels (RGBA) and 4 samples mean
  // one (grey).
  const std::size_t channels = c.samples.size() / 4;
  PngSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.colorType = c.colorType;
  spec.bitDepth = c.depth;
  spec.samples = Pack(c.samples, 2 * channels, c.depth);
  TempDir dir;
  Loaded png = LoadBytes(dir, MakePng(spec));
  ASSERT_EQ(png.open, Ok);
  ASSERT_EQ(png.decode, Ok);
  ASSERT_EQ(png.image.width, 2u);
  ASSERT_EQ(png.image.height, 2u);
  // Blending worked through: black at alpha 128 over white is 255 x 127 / 255 = 127. The 16-bit
  // alpha 0x8080 reduces to the same 128, so both depths expect equal colours.
  EXPECT_EQ(PixelAt(png.image, 0, 0), c.expected[0]);
  EXPECT_EQ(PixelAt(png.image, 1, 0), c.expected[1]);
  EXPECT_EQ(PixelAt(png.image, 0, 1), c.expected[2]);
  EXPECT_EQ(PixelAt(png.image, 1, 1), c.expected[3]);
}

INSTANTIATE_TEST_SUITE_P(ColourTypesAndDepths, PngColorTest, ::testing::ValuesIn(kColorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The parameter is the bit depth of the palette indices.
class PngPaletteTest : public ::testing::TestWithParam<std::uint8_t> {};

// Index i of a 2 x 2 image at every palette depth, with tRNS making entry 1 transparent and
// entry 2 half transparent; entry 3 lies past a shortened tRNS and stays opaque.
TEST_P(PngPaletteTest, UsesThePaletteAndItsTransparency) {
  const std::uint8_t depth = GetParam();
  PngSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.colorType = 3;
  spec.bitDepth = depth;
  spec.palette = {kRed, kGreen, {0, 0, 200}, {1, 2, 3}};
  // One bit can address only entries 0 and 1, and PNG does not allow a palette larger than the
  // depth can address.
  if (depth == 1) spec.palette.resize(2);
  spec.paletteAlpha = {255, 0, 128};
  // tRNS must not have more entries than the palette, so it shrinks along with it.
  if (depth == 1) spec.paletteAlpha.resize(2);
  std::vector<unsigned> indices = {0, 1, 2, 3};
  if (depth == 1) indices = {0, 1, 1, 0};
  spec.samples = Pack(indices, 2, depth);
  TempDir dir;
  Loaded png = LoadBytes(dir, MakePng(spec));
  ASSERT_EQ(png.decode, Ok);
  EXPECT_EQ(PixelAt(png.image, 0, 0), kRed);
  // Entry 1 is green with alpha 0, so only the white background may show.
  EXPECT_EQ(PixelAt(png.image, 1, 0), kWhite);
  if (depth > 1) {
    // Entry 2 has alpha 128: blue is (200 x 128 + 255 x 127) / 255 = 227, and the two zero
    // channels become 127.
    EXPECT_EQ(PixelAt(png.image, 0, 1), (Rgb{127, 127, 227}));
    EXPECT_EQ(PixelAt(png.image, 1, 1), (Rgb{1, 2, 3}));
  }
}

// std::to_string takes the std::uint8_t as an integer, so the names read Depth1 to Depth8 and not
// as control characters.
INSTANTIATE_TEST_SUITE_P(Depths, PngPaletteTest, ::testing::Values(1, 2, 4, 8),
                         [](const auto& info) { return "Depth" + std::to_string(info.param); });

TEST(PngDecoder, ColourKeyTransparencyShowsWhite) {
  PngSpec rgb;
  rgb.width = 2;
  rgb.colorType = 2;
  rgb.samples = {10, 20, 30, 40, 50, 60};
  // The key equals the first pixel in all three channels. The second pixel differs and must keep
  // its colour.
  rgb.colorKey = std::array<std::uint16_t, 3>{10, 20, 30};
  PngSpec grey;
  grey.width = 2;
  grey.colorType = 0;
  grey.samples = {7, 9};
  // A grey image has one key value, here the first element; the other two are filler.
  grey.colorKey = std::array<std::uint16_t, 3>{7, 0, 0};
  TempDir dir;
  Loaded a = LoadBytes(dir, MakePng(rgb), "rgb");
  ASSERT_EQ(a.decode, Ok);
  EXPECT_EQ(PixelAt(a.image, 0, 0), kWhite);
  EXPECT_EQ(PixelAt(a.image, 1, 0), (Rgb{40, 50, 60}));
  Loaded b = LoadBytes(dir, MakePng(grey), "grey");
  ASSERT_EQ(b.decode, Ok);
  EXPECT_EQ(PixelAt(b.image, 0, 0), kWhite);
  EXPECT_EQ(PixelAt(b.image, 1, 0), (Rgb{9, 9, 9}));
}

// A 13 x 11 image (odd sizes leave some Adam7 passes short) with a distinct colour per pixel.
PngSpec Pattern(bool interlaced) {
  PngSpec spec;
  spec.width = 13;
  spec.height = 11;
  spec.interlaced = interlaced;
  // The largest values are 12 x 19 = 228, 10 x 23 = 230 and 15, so each channel fits in a byte.
  // Red alone fixes the column and green the row, so a misplaced pixel cannot go unnoticed.
  spec.samples = RgbPixels(13, 11, [](std::uint32_t x, std::uint32_t y) {
    return Rgb{static_cast<int>(x * 19), static_cast<int>(y * 23), static_cast<int>(x ^ y)};
  });
  return spec;
}

TEST(PngDecoder, Adam7DecodesToTheSamePixelsAsSequential) {
  TempDir dir;
  Loaded plain = LoadBytes(dir, MakePng(Pattern(false)), "plain");
  Loaded adam7 = LoadBytes(dir, MakePng(Pattern(true)), "adam7");
  ASSERT_EQ(plain.decode, Ok);
  ASSERT_EQ(adam7.decode, Ok);
  EXPECT_EQ(adam7.image.pixels, plain.image.pixels);
  // Checks one known colour, (228, 230, 6), because two images that were wrong in the same way
  // would still compare equal.
  EXPECT_EQ(PixelAt(adam7.image, 12, 10), (Rgb{12 * 19, 10 * 23, 12 ^ 10}));
}

TEST(PngDecoder, PhysInPixelsPerMetreGivesDotsPerInchOnEachAxis) {
  struct Case {
    std::optional<PngPhys> phys;
    float dpiX;
    float dpiY;
  };
  // 11811 dots per metre x 0.0254 metres per inch is about 300, and 5906 gives about 150; the axes
  // differ so that a swap would show. A density of zero falls back to 96, just as a missing chunk
  // does.
  const Case cases[] = {
      {PngPhys{11811, 5906, 1}, 11811 * 0.0254f, 5906 * 0.0254f},
      {PngPhys{3780, 3780, 0}, 96, 96},  // unit 0: an aspect ratio, no resolution
      {PngPhys{0, 0, 1}, 96, 96},
      {std::nullopt, 96, 96},
  };
  TempDir dir;
  for (const Case& c : cases) {
    PngSpec spec;
    spec.samples = {1, 2, 3};
    spec.phys = c.phys;
    Loaded png = LoadBytes(dir, MakePng(spec));
    ASSERT_EQ(png.open, Ok);
    EXPECT_NEAR(png.info.dpiX, c.dpiX, 0.01);
    EXPECT_NEAR(png.info.dpiY, c.dpiY, 0.01);
  }
}

TEST(PngDecoder, ExifChunkGivesTheOrientation) {
  TempDir dir;
  for (int orientation : {1, 3, 6, 8}) {
    PngSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.samples.assign(18, 0);
    spec.exif = ExifWithOrientation(orientation, orientation % 2 == 0, false);
    Loaded png = LoadBytes(dir, MakePng(spec));
    ASSERT_EQ(png.open, Ok);
    EXPECT_EQ(png.info.orientation, orientation);
    EXPECT_EQ(png.info.width, 3u);  // the stored size; turning is the caller's
    ASSERT_EQ(png.decode, Ok);
    // Orientations 6 and 8 are quarter turns, so a decoder that turned the pixels itself would
    // give a width of 2.
    EXPECT_EQ(png.image.width, 3u);
  }
}

// Noise does not compress, so the pixel data spreads over the whole file.
PngSpec Noise(std::uint32_t size) {
  PngSpec spec;
  spec.width = size;
  spec.height = size;
  // The fixed seed makes the same bytes on every run, so a failure can be repeated.
  std::uint32_t state = 12345;
  // Starting the product with std::size_t keeps it from overflowing in 32 bits for large sizes.
  spec.samples.resize(std::size_t{size} * size * 3);
  for (auto& b : spec.samples) {
    state = state * 1103515245u + 12345u;
    // Takes the top byte, because the low bits of this kind of generator repeat after short
    // periods.
    b = static_cast<std::uint8_t>(state >> 24);
  }
  return spec;
}

TEST(PngDecoder, TruncatedFileKeepsTheRowsThatArrivedAndTheRestIsWhite) {
  // 96 x 96 x 3 bytes of noise: about 27 KB of pixel data, cut at two thirds.
  const PngSpec spec = Noise(96);
  Bytes file = MakePng(spec);
  file.resize(file.size() * 2 / 3);
  TempDir dir;
  Loaded png = LoadBytes(dir, file);
  ASSERT_EQ(png.open, Ok);
  ASSERT_EQ(png.decode, Ok);
  ASSERT_EQ(png.image.height, 96u);
  EXPECT_EQ(0, std::memcmp(png.image.row(0), spec.samples.data(), 96 * 3));
  // A stored row is 1 filter byte + 288 bytes, so row 20 ends near byte 6069, far ahead of the cut
  // at about 18 KB. Roughly 64 of the 96 rows arrive, which leaves the last pixel checked below in
  // the white part.
  EXPECT_EQ(0, std::memcmp(png.image.row(20), spec.samples.data() + 20 * 96 * 3, 96 * 3));
  EXPECT_EQ(PixelAt(png.image, 95, 95), kWhite);
}

TEST(PngDecoder, FileWithNoPixelDataFailsToDecode) {
  Bytes file = MakePng(Noise(16));
  file.resize(33 + 20);  // signature, IHDR and the start of the IDAT header
  TempDir dir;
  Loaded png = LoadBytes(dir, file);
  // The header is whole, so opening succeeds and the failure must come from decoding. A cut file
  // is accepted only if some rows can be recovered.
  ASSERT_EQ(png.open, Ok);
  EXPECT_NE(png.decode, Ok);
}

TEST(PngDecoder, DamagedHeaderChecksumDoesNotLoad) {
  Bytes file = MakePng(Noise(4));
  // The checksum begins at 8 (signature) + 4 (length) + 4 (type) + 13 (data) = 29. Flipping all
  // bits of one byte is sure to make it wrong.
  file[29] ^= 0xFF;  // IHDR's CRC
  TempDir dir;
  EXPECT_NE(LoadBytes(dir, file).open, Ok);
}

TEST(PngDecoder, DecodeCanBeRepeated) {
  TempDir dir;
  std::unique_ptr<gdiplus::Decoder> decoder;
  ASSERT_EQ(gdiplus::OpenDecoder(dir.Write("a", MakePng(Pattern(false))), decoder), Ok);
  gdiplus::RgbImage first;
  gdiplus::RgbImage second;
  ASSERT_EQ(test_support::DecodeWhole(*decoder, first, 0, 0), Ok);
  // The second pass uses the same decoder, so it must start again from the first row and not carry
  // on from where the first pass ended.
  ASSERT_EQ(test_support::DecodeWhole(*decoder, second, 0, 0), Ok);
  EXPECT_EQ(first.pixels, second.pixels);
}

}  // namespace
}  // namespace decode_test
