// BMP: every header version at every bit depth, bit fields with and without alpha, RLE,
// row order, palettes, resolution, damaged files.
#include <gtest/gtest.h>

#include "tests/imaging/fixtures/decode_fixtures.h"

namespace decode_test {
namespace {

constexpr Rgb kYellow{255, 255, 0};
// Palette order for most tests below: index 0 is red, 1 green, 2 blue and 3 yellow, so reordering
// changes what the raw index bytes in the RLE tests mean. White and black stay out because the
// tests expect them for unpainted pixels and for indices past the table.
const std::vector<Rgb> kColors = {kRed, kGreen, kBlue, kYellow};

// 5 x 3, so rows need padding at every depth; the colour index runs diagonally.
constexpr std::int32_t kWidth = 5;
constexpr std::int32_t kHeight = 3;
// With four colours row 0 reads 0 1 2 3 0 and row 1 reads 2 3 0 1 2. Encode and DecodesThePattern
// both take their indices from here, so the stored data and the expectation stay in step.
std::size_t IndexAt(std::int32_t x, std::int32_t y, std::size_t colors) {
  return static_cast<std::size_t>(x + 2 * y) % colors;
}

// The stored pixel data for kColors at `bits` (bottom-up rows).
Bytes Encode(std::uint16_t bits, std::size_t colors) {
  Bytes out;
  for (std::int32_t y = kHeight - 1; y >= 0; --y) {
    Bytes row;
    unsigned acc = 0;
    unsigned used = 0;
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const std::size_t i = IndexAt(x, y, colors);
      const Rgb c = kColors[i];
      switch (bits) {
        case 1:
        case 2:
        case 4:
        case 8:
          // The leftmost pixel ends up in the highest bits. At 2 bits, row 1 starts 2, 3, 0, 1,
          // which packs to 0xB1, and the fifth pixel stays behind in acc. These depths all divide
          // 8, so used reaches 8 exactly.
          acc = acc << bits | static_cast<unsigned>(i);
          used += bits;
          if (used == 8) {
            row.push_back(static_cast<std::uint8_t>(acc));
            acc = used = 0;
          }
          break;
        case 16: {  // 5-5-5
          // The top five bits of each channel are kept: yellow is 31 << 10 | 31 << 5 = 0x7FE0,
          // stored low byte first as E0 7F.
          unsigned v = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
          row.push_back(static_cast<std::uint8_t>(v));
          row.push_back(static_cast<std::uint8_t>(v >> 8));
          break;
        }
        case 24:
          row.insert(row.end(), {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                                 static_cast<std::uint8_t>(c.r)});
          break;
        case 32:  // the fourth byte of plain 32-bit is no alpha: 0 must not make it vanish
          row.insert(row.end(), {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                                 static_cast<std::uint8_t>(c.r), 0});
          break;
      }
    }
    // Leftover pixels move up to start at the highest bit: at 1 bit, 0 1 0 1 0 leaves acc at 10
    // with five bits used, stored as 0x50. From 16 bits up, used stays 0 and no byte is added.
    if (used != 0) row.push_back(static_cast<std::uint8_t>(acc << (8 - used)));
    PadRow(row);
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

struct DepthCase {
  // The header's own size field, which is how a BMP tells its header versions apart.
  std::uint32_t headerBytes;
  std::uint16_t bits;
};

// Gives 4 + 35 + 4 = 43 pairs. The 12-byte and 64-byte headers are paired only with 1, 4, 8 and 24
// bits; the other five also get 2, 16 and 32.
std::vector<DepthCase> AllDepthCases() {
  std::vector<DepthCase> cases;
  for (std::uint16_t bits : {1, 4, 8, 24}) cases.push_back({12, bits});
  for (std::uint32_t header : {40u, 52u, 56u, 108u, 124u}) {
    for (std::uint16_t bits : {1, 2, 4, 8, 16, 24, 32}) cases.push_back({header, bits});
  }
  for (std::uint16_t bits : {1, 4, 8, 24}) cases.push_back({64, bits});  // OS/2 2.x
  return cases;
}

class BmpDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(BmpDepthTest, DecodesThePattern) {
  const DepthCase& c = GetParam();
  // A 1-bit index reaches only two entries; the deeper formats can hold all four colours.
  const std::size_t colors = c.bits == 1 ? 2 : 4;
  BmpSpec spec;
  spec.headerBytes = c.headerBytes;
  spec.width = kWidth;
  spec.height = kHeight;
  spec.bitCount = c.bits;
  // Deeper pixels carry their colours directly and need no palette. The count marks a table
  // shorter than the depth allows, such as 4 entries instead of 256 at 8 bits.
  if (c.bits <= 8) {
    spec.palette.assign(kColors.begin(), kColors.begin() + static_cast<std::ptrdiff_t>(colors));
    spec.colorsUsed = static_cast<std::uint32_t>(colors);
  }
  spec.pixels = Encode(c.bits, colors);
  TempDir dir;
  Loaded bmp = LoadBytes(dir, MakeBmp(spec));
  ASSERT_EQ(bmp.open, Ok);
  ASSERT_EQ(bmp.decode, Ok);
  // The size must match before the loop, which reads 5 x 3 pixels whatever the decoder produced.
  ASSERT_EQ(bmp.image.width, 5u);
  ASSERT_EQ(bmp.image.height, 3u);
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      EXPECT_EQ(PixelAt(bmp.image, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)),
                kColors[IndexAt(x, y, colors)])
          << x << ", " << y;
    }
  }
}

// GoogleTest wants unique names made of letters, digits and underscores; size plus depth gives one
// for each pair, such as Header40Bits16.
INSTANTIATE_TEST_SUITE_P(HeadersAndDepths, BmpDepthTest, ::testing::ValuesIn(AllDepthCases()),
                         [](const auto& info) {
                           return "Header" + std::to_string(info.param.headerBytes) + "Bits" +
                                  std::to_string(info.param.bits);
                         });

// One row of 32-bit or 16-bit pixels, given as little-endian values.
Bytes Row32(std::initializer_list<std::uint32_t> pixels) {
  Bytes row;
  for (std::uint32_t p : pixels) {
    Append(row, {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8),
                 static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 24)});
  }
  return row;
}
// Two-byte pixels can end a row off a four-byte boundary, hence the PadRow that Row32 does
// without. The four-pixel rows used below are already 8 bytes long.
Bytes Row16(std::initializer_list<std::uint16_t> pixels) {
  Bytes row;
  for (std::uint16_t p : pixels) {
    Append(row, {static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 8)});
  }
  PadRow(row);
  return row;
}

struct BitfieldCase {
  const char* name;
  std::uint32_t headerBytes;
  // 0 is plain RGB, 3 is bit fields and 6 is bit fields with an alpha mask.
  std::uint32_t compression;
  std::uint16_t bits;
  // In the order red, green, blue, alpha. An alpha mask of 0 means the pixels are opaque.
  std::array<std::uint32_t, 4> masks;
  Bytes row;
  // Needs four entries, since the test compares exactly four pixels.
  std::vector<Rgb> expected;
};

// Where a case has alpha, the expected colour is the pixel blended over white. 0x800000FF is blue
// at alpha 128, so red and green become 255 - 128 = 127 and blue stays 255; alpha 0 gives pure
// white whatever colour is stored.
const BitfieldCase kBitfieldCases[] = {
    {"Rgb565",
     40,
     3,
     16,
     {0xF800, 0x07E0, 0x001F, 0},
     Row16({0xF800, 0x07E0, 0x001F, 0xFFE0}),
     {kRed, kGreen, kBlue, kYellow}},
    // Red in the low byte: the masks, not the usual order, decide.
    {"Rgbx32",
     40,
     3,
     32,
     {0x000000FF, 0x0000FF00, 0x00FF0000, 0},
     Row32({0x000000FF, 0x0000FF00, 0xFF00FF00, 0x00000000}),
     {kRed, kGreen, kGreen, kBlack}},
    {"V5Alpha32",
     124,
     3,
     32,
     {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
     Row32({0xFFFF0000, 0x00FF0000, 0x800000FF, 0xFF000000}),
     {kRed, kWhite, {127, 127, 255}, kBlack}},
    {"AlphaBitfields",
     40,
     6,
     32,
     {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
     Row32({0xFFFF0000, 0x00FF0000, 0x800000FF, 0xFF000000}),
     {kRed, kWhite, {127, 127, 255}, kBlack}},
    {"V3Alpha16",
     56,
     3,
     16,
     {0x0F00, 0x00F0, 0x000F, 0xF000},
     Row16({0xFF00, 0x0F00, 0x80F0, 0xF00F}),
     // 4-bit alpha 8 of 15 is 136 of 255
     {kRed, kWhite, {119, 255, 119}, kBlue}},
    // Plain BI_RGB ignores the masks a V5 header carries.
    {"V5PlainIgnoresMasks",
     124,
     0,
     32,
     {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
     Row32({0x00FF0000, 0x0000FF00, 0x000000FF, 0x00FFFF00}),
     {kRed, kGreen, kBlue, kYellow}},
};

class BmpBitfieldTest : public ::testing::TestWithParam<BitfieldCase> {};

TEST_P(BmpBitfieldTest, MasksPickTheChannels) {
  const BitfieldCase& c = GetParam();
  BmpSpec spec;
  spec.headerBytes = c.headerBytes;
  spec.width = 4;
  spec.height = 1;
  spec.bitCount = c.bits;
  spec.compression = c.compression;
  spec.masks = c.masks;
  spec.pixels = c.row;
  TempDir dir;
  Loaded bmp = LoadBytes(dir, MakeBmp(spec));
  ASSERT_EQ(bmp.decode, Ok);
  for (std::uint32_t x = 0; x < 4; ++x) {
    // One step of tolerance leaves room for rounding when channels are widened to 8 bits and
    // blended.
    EXPECT_TRUE(Near(PixelAt(bmp.image, x, 0), c.expected[x], 1)) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Bitfields, BmpBitfieldTest, ::testing::ValuesIn(kBitfieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpDecoder, Rle8RunsAbsoluteRunsDeltasAndLineEnds) {
  BmpSpec spec;
  spec.width = 6;
  spec.height = 4;
  spec.bitCount = 8;
  spec.compression = 1;
  spec.palette = kColors;
  // Codes come in pairs of count and index. A count of 0 is an escape: 0 ends the line, 1 ends the
  // bitmap, 2 is a delta, and 3 or more is that many literal indices, padded to an even number of
  // bytes.
  spec.pixels = {
      3,  1,           // three green
      0,  3, 0, 2, 3,  // absolute: red, blue, yellow
      0,               // its pad byte (odd length)
      0,  0,           // end of line: file row 1
      0,  2, 2, 1,     // delta: two right, one up, to (2, 2)
      2,  2,           // two blue
      0,  0,           // end of line: file row 3
      10, 3,           // ten yellow in a row of six: the rest falls off the edge
      0,  1,           // end of bitmap
  };
  TempDir dir;
  Loaded bmp = LoadBytes(dir, MakeBmp(spec));
  ASSERT_EQ(bmp.decode, Ok);
  // Listed top row first while the stream starts at the bottom, so the first codes fill the last
  // entry here. The two blues sit in file row 2, which is y = 3 - 2 = 1.
  const std::vector<std::vector<Rgb>> expected = {
      {kYellow, kYellow, kYellow, kYellow, kYellow, kYellow},
      {kWhite, kWhite, kBlue, kBlue, kWhite, kWhite},  // skipped by the delta: white
      {kWhite, kWhite, kWhite, kWhite, kWhite, kWhite},
      {kGreen, kGreen, kGreen, kRed, kBlue, kYellow},
  };
  for (std::uint32_t y = 0; y < 4; ++y) {
    for (std::uint32_t x = 0; x < 6; ++x) {
      EXPECT_EQ(PixelAt(bmp.image, x, y), expected[y][x]) << x << ", " << y;
    }
  }
}

TEST(BmpDecoder, Rle4AlternatesTheTwoIndicesOfEachByte) {
  BmpSpec spec;
  spec.width = 5;
  spec.height = 2;
  spec.bitCount = 4;
  spec.compression = 2;
  spec.palette = kColors;
  // The high half of a byte is the first pixel, so 0x12 repeated for five pixels reads 1 2 1 2 1.
  // In the absolute run the low half of 0x20 is left over, as only three pixels were asked for.
  spec.pixels = {
      5, 0x12,              // green, blue, green, blue, green
      0, 0,                 // end of line
      0, 3,    0x31, 0x20,  // absolute: yellow, green, blue (two bytes, no pad)
      0, 1,
  };
  TempDir dir;
  Loaded bmp = LoadBytes(dir, MakeBmp(spec));
  ASSERT_EQ(bmp.decode, Ok);
  // The absolute run ends after three pixels, so the last two were never painted and stay white.
  const Rgb top[] = {kYellow, kGreen, kBlue, kWhite, kWhite};
  const Rgb bottom[] = {kGreen, kBlue, kGreen, kBlue, kGreen};
  for (std::uint32_t x = 0; x < 5; ++x) {
    EXPECT_EQ(PixelAt(bmp.image, x, 0), top[x]) << x;
    EXPECT_EQ(PixelAt(bmp.image, x, 1), bottom[x]) << x;
  }
}

TEST(BmpDecoder, RleDeltasFarOutsideTheImageWriteNothing) {
  BmpSpec spec;
  spec.width = 2;
  spec.height = 2;
  spec.bitCount = 8;
  spec.compression = 1;
  spec.palette = kColors;
  spec.pixels = {1, 2};
  // Each delta moves 255 to the right. With the one blue pixel before them they reach x = 76501,
  // beyond both the two-pixel row and the range of a 16-bit counter.
  for (int i = 0; i < 300; ++i) spec.pixels.insert(spec.pixels.end(), {0, 2, 255, 0});
  // The first run starts far off the row and must leave (1, 1) white. The line end brings x back
  // to 0, so the second run paints the upper row. No end-of-bitmap code follows, and the decode
  // must still succeed.
  spec.pixels.insert(spec.pixels.end(), {255, 1, 0, 0, 255, 1});
  TempDir dir;
  Loaded bmp = LoadBytes(dir, MakeBmp(spec));
  ASSERT_EQ(bmp.decode, Ok);
  EXPECT_EQ(PixelAt(bmp.image, 0, 1), kBlue);
  EXPECT_EQ(PixelAt(bmp.image, 1, 1), kWhite);
  EXPECT_EQ(PixelAt(bmp.image, 0, 0), kGreen);  // the next line's run
}

TEST(BmpDecoder, NegativeHeightStoresRowsTopDown) {
  BmpSpec spec;
  spec.width = 1;
  // The sign gives only the row order; the reported height below is the positive 2.
  spec.height = -2;
  spec.pixels = {0, 0, 255, 0, 0, 255, 0, 0};  // red, then green, each padded to 4
  TempDir dir;
  Loaded bmp = LoadBytes(dir, MakeBmp(spec));
  ASSERT_EQ(bmp.decode, Ok);
  EXPECT_EQ(bmp.info.height, 2u);
  EXPECT_EQ(PixelAt(bmp.image, 0, 0), kRed);
  EXPECT_EQ(PixelAt(bmp.image, 0, 1), kGreen);
  spec.height = 2;  // the same bytes bottom-up
  Loaded flipped = LoadBytes(dir, MakeBmp(spec), "up");
  ASSERT_EQ(flipped.decode, Ok);
  EXPECT_EQ(PixelAt(flipped.image, 0, 0), kGreen);
}

TEST(BmpDecoder, PaletteIndicesPastTheTableAreBlack) {
  BmpSpec spec;
  spec.width = 4;
  spec.bitCount = 8;
  spec.palette = {kRed, kGreen};
  // A count of 0 would mean a full table of 256 entries at 8 bits, and indices 5 and 255 would
  // then not lie past its end.
  spec.colorsUsed = 2;
  spec.pixels = {0, 1, 5, 255};
  TempDir dir;
  Loaded bmp = LoadBytes(dir, MakeBmp(spec));
  ASSERT_EQ(bmp.decode, Ok);
  EXPECT_EQ(PixelAt(bmp.image, 0, 0), kRed);
  EXPECT_EQ(PixelAt(bmp.image, 1, 0), kGreen);
  EXPECT_EQ(PixelAt(bmp.image, 2, 0), kBlack);
  EXPECT_EQ(PixelAt(bmp.image, 3, 0), kBlack);
}

TEST(BmpDecoder, PixelOffsetIsFollowedOrRepairedWhenItPointsIntoTheHeaders) {
  BmpSpec spec;
  spec.width = 1;
  spec.pixels = {255, 0, 0, 0};  // blue
  TempDir dir;
  spec.pixelOffset = 80;  // a gap after the 54 bytes of headers
  Loaded gap = LoadBytes(dir, MakeBmp(spec), "gap");
  ASSERT_EQ(gap.decode, Ok);
  EXPECT_EQ(PixelAt(gap.image, 0, 0), kBlue);
  spec.pixelOffset.reset();
  Bytes zeroOffset = MakeBmp(spec);
  // The pixel offset is a little-endian number at bytes 10 to 13. The true value, 54, fits in its
  // first byte, so clearing that byte makes the whole offset 0.
  zeroOffset[10] = 0;
  Loaded repaired = LoadBytes(dir, zeroOffset, "zero");
  ASSERT_EQ(repaired.decode, Ok);
  EXPECT_EQ(PixelAt(repaired.image, 0, 0), kBlue);
}

TEST(BmpDecoder, PelsPerMetreGiveTheResolution) {
  struct Case {
    std::uint32_t header;
    std::int32_t ppmX;
    std::int32_t ppmY;
    float dpiX;
    float dpiY;
  };
  const Case cases[] = {
      {40, 11811, 3780, 11811 * 0.0254f, 3780 * 0.0254f},
      {124, 2835, 2835, 2835 * 0.0254f, 2835 * 0.0254f},
      {40, 0, 0, 96, 96},
      {40, -100, 2835, 96, 2835 * 0.0254f},
      {12, 0, 0, 96, 96},  // the core header has no resolution
  };
  TempDir dir;
  for (const Case& c : cases) {
    BmpSpec spec;
    spec.headerBytes = c.header;
    spec.pixels = {1, 2, 3, 0};
    spec.ppmX = c.ppmX;
    spec.ppmY = c.ppmY;
    Loaded bmp = LoadBytes(dir, MakeBmp(spec));
    ASSERT_EQ(bmp.open, Ok);
    EXPECT_NEAR(bmp.info.dpiX, c.dpiX, 0.01) << c.ppmX;
    EXPECT_NEAR(bmp.info.dpiY, c.dpiY, 0.01) << c.ppmY;
  }
}

TEST(BmpDecoder, TruncatedPixelDataLeavesTheMissingPartWhite) {
  BmpSpec spec;
  spec.width = 2;
  spec.height = 4;
  for (int row = 0; row < 4; ++row) {  // bottom-up, all red, rows of 6 bytes + 2 padding
    Append(spec.pixels, {0, 0, 255, 0, 0, 255, 0, 0});
  }
  Bytes file = MakeBmp(spec);
  // Of the 32 bytes of pixels 11 remain: the bottom row's 8 and one 3-byte pixel of the row above.
  // That row is y = 2 in the image, where x = 0 is red and x = 1 stays white.
  file.resize(file.size() - 8 - 8 - 5);  // the two top rows and the second pixel of row 1
  TempDir dir;
  Loaded bmp = LoadBytes(dir, file);
  ASSERT_EQ(bmp.decode, Ok);
  EXPECT_EQ(PixelAt(bmp.image, 1, 3), kRed);
  EXPECT_EQ(PixelAt(bmp.image, 0, 2), kRed);
  EXPECT_EQ(PixelAt(bmp.image, 1, 2), kWhite);
  EXPECT_EQ(PixelAt(bmp.image, 0, 0), kWhite);
}

TEST(BmpDecoder, HeadersItCannotReadDoNotLoad) {
  TempDir dir;
  // Takes a copy of the spec. Each case below starts from the good one, which is shown to open
  // first, so a refusal comes from the fields changed.
  auto open = [&](BmpSpec spec) { return LoadBytes(dir, MakeBmp(spec)).open; };
  BmpSpec good;
  good.pixels = {1, 2, 3, 0};
  ASSERT_EQ(open(good), Ok);
  BmpSpec oddHeader = good;
  oddHeader.headerBytes = 20;
  EXPECT_EQ(open(oddHeader), UnknownImageFormat);
  BmpSpec jpeg = good;
  jpeg.compression = 4;
  EXPECT_EQ(open(jpeg), UnknownImageFormat);
  BmpSpec oddDepth = good;
  oddDepth.bitCount = 7;
  EXPECT_EQ(open(oddDepth), UnknownImageFormat);
  // Compression 1 is run-length coding of 8-bit indices and has no meaning for 24-bit pixels.
  BmpSpec rleAt24 = good;
  rleAt24.compression = 1;
  EXPECT_EQ(open(rleAt24), UnknownImageFormat);
  BmpSpec noMasks = good;
  noMasks.bitCount = 32;
  noMasks.compression = 3;
  EXPECT_EQ(open(noMasks), UnknownImageFormat);
  BmpSpec noWidth = good;
  noWidth.width = 0;
  // Here and in the next two checks any failure will do; the exact status is not fixed.
  EXPECT_NE(open(noWidth), Ok);
  BmpSpec negativeWidth = good;
  negativeWidth.width = -4;
  EXPECT_NE(open(negativeWidth), Ok);
  Bytes cut = MakeBmp(good);
  // Ends 16 bytes into the 40-byte header that follows the 14-byte file header.
  cut.resize(30);
  EXPECT_NE(LoadBytes(dir, cut, "cut").open, Ok);
}

TEST(BmpDecoder, NoPixelDataAtAllFailsToDecode) {
  BmpSpec spec;
  spec.width = 4;
  spec.height = 4;
  TempDir dir;
  // The headers are complete, so opening works and only the decode fails. A file with even part of
  // its pixels decodes instead, as the truncation test shows.
  Loaded bmp = LoadBytes(dir, MakeBmp(spec));
  ASSERT_EQ(bmp.open, Ok);
  EXPECT_NE(bmp.decode, Ok);
}

}  // namespace
}  // namespace decode_test
