// TIFF: strips and tiles, pages, the common photometrics and compressions, alpha,
// resolution units, the orientation tag, damaged files.
#include <gtest/gtest.h>
#include <tiffio.h>

#include "tests/imaging/fixtures/decode_fixtures.h"
#include "tests/support/numbered_name.h"

namespace decode_test {
namespace {

// A 40 x 24 RGB page whose colour tells where each pixel is.
Rgb Where(std::uint32_t x, std::uint32_t y) {
  // Red reaches 39 * 6 = 234 and green 23 * 10 = 230, so both fit a byte, no two pixels of the
  // page share a colour, and a shifted or transposed one shows.
  return {static_cast<int>(x * 6), static_cast<int>(y * 10), 100};
}
TiffPage RgbPage() {
  TiffPage page;
  page.width = 40;
  page.height = 24;
  page.samples = RgbPixels(40, 24, Where);
  return page;
}

// Checks columns 0 to 35 by 7 and rows 0 to 20 by 5, then the last corner, which those steps miss.
// A wrong size ends this function before any pixel is read, but not the test that called it.
void ExpectPattern(const gdiplus::RgbImage& image) {
  ASSERT_EQ(image.width, 40u);
  ASSERT_EQ(image.height, 24u);
  for (std::uint32_t y = 0; y < 24; y += 5) {
    for (std::uint32_t x = 0; x < 40; x += 7) EXPECT_EQ(PixelAt(image, x, y), Where(x, y));
  }
  EXPECT_EQ(PixelAt(image, 39, 23), Where(39, 23));
}

struct LayoutCase {
  const char* name;
  std::uint32_t rowsPerStrip;
  std::uint32_t tile;  // square tiles when non-zero
  std::uint16_t compression;
};

// Seven rows to a strip split 24 into three full strips and one of 3 rows. Tiles of 16 make a 3 x
// 2 grid whose last column and last row hold only 8 pixels of picture each way. The decoded pixels
// must be the same for every layout.
const LayoutCase kLayouts[] = {
    {"OneRowStrips", 1, 0, COMPRESSION_NONE},
    {"FiveRowStrips", 5, 0, COMPRESSION_NONE},  // the last strip is short
    {"OneStrip", 24, 0, COMPRESSION_NONE},
    {"Lzw", 7, 0, COMPRESSION_LZW},
    {"Deflate", 7, 0, COMPRESSION_ADOBE_DEFLATE},
    {"PackBits", 3, 0, COMPRESSION_PACKBITS},
    {"Tiles16", 0, 16, COMPRESSION_NONE},  // 40 x 24 leaves partial tiles on both edges
    {"TilesLzw", 0, 16, COMPRESSION_LZW},
};

class TiffLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TiffLayoutTest, DecodesEveryPixel) {
  const LayoutCase& c = GetParam();
  TiffPage page = RgbPage();
  page.rowsPerStrip = c.rowsPerStrip;
  page.tileWidth = page.tileHeight = c.tile;
  page.compression = c.compression;
  TempDir dir;
  const std::string path = dir.Path("a.tif");
  WriteTiff(path, {page});
  Loaded tiff = Load(path);
  ASSERT_EQ(tiff.open, Ok);
  ASSERT_EQ(tiff.decode, Ok);
  ExpectPattern(tiff.image);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TiffLayoutTest, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TiffDecoder, MultiPageFileShowsItsFirstPage) {
  TiffPage first = RgbPage();
  // Differs in size and colour, so showing the wrong page fails on the width as well.
  TiffPage second;
  second.width = 8;
  second.height = 8;
  second.samples = RgbPixels(8, 8, [](std::uint32_t, std::uint32_t) { return kBlue; });
  TempDir dir;
  const std::string path = dir.Path("pages.tif");
  WriteTiff(path, {first, second});
  Loaded tiff = Load(path);
  ASSERT_EQ(tiff.open, Ok);
  EXPECT_EQ(tiff.info.width, 40u);
  ASSERT_EQ(tiff.decode, Ok);
  ExpectPattern(tiff.image);
}

TEST(TiffDecoder, GreyPaletteBilevelAndCmyk) {
  TempDir dir;
  // The pages below start as copies of this one, so whatever they do not override carries over.
  TiffPage grey;
  grey.width = 2;
  grey.samplesPerPixel = 1;
  grey.photometric = PHOTOMETRIC_MINISBLACK;
  grey.samples = {0, 200};
  TiffPage grey16 = grey;
  grey16.bitsPerSample = 16;
  // 200 * 257 = 51400 = 0xC8C8, so dividing by 257 and taking the upper byte both give 200. With
  // two equal bytes, this pixel does not depend on byte order.
  grey16.samples = {0, 0, 0xC8, 0xC8};  // 0 and 0xC8C8 in host (little-endian) order
  TiffPage palette = grey;
  palette.photometric = PHOTOMETRIC_PALETTE;
  palette.bitsPerSample = 2;
  palette.samples = {0x1B};  // indices 0, 1 (the rest of the byte is padding)
  // TIFF stores a colour map as all reds, then all greens, then all blues, here four of each for
  // two-bit indices. Index 0 reads FFFF, 0, 0 and index 1 reads 0, FFFF, 0.
  palette.colormap = {0xFFFF, 0, 0, 0, 0, 0xFFFF, 0, 0, 0, 0, 0xFFFF, 0};  // red, green, ...
  TiffPage bilevel = grey;
  bilevel.photometric = PHOTOMETRIC_MINISWHITE;
  bilevel.bitsPerSample = 1;
  bilevel.samples = {0x40};  // 0 = white, 1 = black
  TiffPage cmyk = grey;
  cmyk.samplesPerPixel = 4;
  cmyk.photometric = PHOTOMETRIC_SEPARATED;
  // No cyan under full magenta and yellow leaves red; full black ink alone leaves black.
  cmyk.samples = {0, 255, 255, 0, 0, 0, 0, 255};  // red ink mix, then full black

  struct Case {
    const char* name;
    TiffPage page;
    Rgb first;
    Rgb second;
  };
  const Case cases[] = {
      {"grey", grey, kBlack, {200, 200, 200}},
      {"grey16", grey16, kBlack, {200, 200, 200}},
      {"palette", palette, kRed, kGreen},
      {"bilevel", bilevel, kWhite, kBlack},
      {"cmyk", cmyk, kRed, kBlack},
  };
  for (const Case& c : cases) {
    const std::string path = dir.Path(std::string(c.name) + ".tif");
    WriteTiff(path, {c.page});
    Loaded tiff = Load(path);
    ASSERT_EQ(tiff.decode, Ok) << c.name;
    EXPECT_EQ(PixelAt(tiff.image, 0, 0), c.first) << c.name;
    EXPECT_EQ(PixelAt(tiff.image, 1, 0), c.second) << c.name;
  }
}

TEST(TiffDecoder, AlphaIsComposedOverWhite) {
  TempDir dir;
  for (std::uint16_t extra : {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_ASSOCALPHA}) {
    TiffPage page;
    page.width = 3;
    page.samplesPerPixel = 4;
    page.extraSample = extra;
    // Straight alpha stores the blue at full strength, premultiplied alpha stores it already
    // scaled to 128. Both must give 128 of blue plus 255 - 128 = 127 of white in each channel.
    // Scaling the premultiplied value a second time would give a blue of about 64 + 127 = 191.
    const bool associated = extra == EXTRASAMPLE_ASSOCALPHA;
    // Opaque red, fully transparent, and blue at alpha 128 (premultiplied: 128 of blue).
    page.samples = {
        255, 0, 0, 255, 0, 0, 0, 0, 0, 0, associated ? std::uint8_t{128} : std::uint8_t{255}, 128};
    const std::string path = dir.Path(associated ? "assoc.tif" : "unassoc.tif");
    WriteTiff(path, {page});
    Loaded tiff = Load(path);
    ASSERT_EQ(tiff.decode, Ok);
    EXPECT_EQ(PixelAt(tiff.image, 0, 0), kRed);
    EXPECT_EQ(PixelAt(tiff.image, 1, 0), kWhite);
    EXPECT_TRUE(Near(PixelAt(tiff.image, 2, 0), {127, 127, 255}, 1)) << extra;
  }
}

TEST(TiffDecoder, GreyWithAlphaIsComposedOverWhite) {
  TiffPage page;
  page.width = 2;
  page.samplesPerPixel = 2;
  page.photometric = PHOTOMETRIC_MINISBLACK;
  page.extraSample = EXTRASAMPLE_UNASSALPHA;
  // Grey and alpha alternate: black at alpha 128 lets 127 of the white through, black at alpha 0
  // all of it.
  page.samples = {0, 128, 0, 0};
  TempDir dir;
  const std::string path = dir.Path("ga.tif");
  WriteTiff(path, {page});
  Loaded tiff = Load(path);
  ASSERT_EQ(tiff.decode, Ok);
  EXPECT_TRUE(Near(PixelAt(tiff.image, 0, 0), {127, 127, 127}, 1));
  EXPECT_EQ(PixelAt(tiff.image, 1, 0), kWhite);
}

TEST(TiffDecoder, ResolutionFollowsTheUnit) {
  struct Case {
    std::optional<TiffResolution> resolution;
    float dpiX;
    float dpiY;
  };
  // Dots per centimetre are multiplied by 2.54: 100 becomes 254 and 40 becomes 101.6. No unit, a
  // zero resolution and absent tags all fall back to 96.
  const Case cases[] = {
      {TiffResolution{300, 150, RESUNIT_INCH}, 300, 150},
      {TiffResolution{100, 40, RESUNIT_CENTIMETER}, 254, 101.6f},
      {TiffResolution{300, 300, RESUNIT_NONE}, 96, 96},
      {TiffResolution{0, 0, RESUNIT_INCH}, 96, 96},
      {std::nullopt, 96, 96},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    TiffPage page = RgbPage();
    page.resolution = c.resolution;
    const std::string path = dir.Path(test_support::NumberedName("r", n++, ".tif"));
    WriteTiff(path, {page});
    Loaded tiff = Load(path);
    ASSERT_EQ(tiff.open, Ok);
    EXPECT_NEAR(tiff.info.dpiX, c.dpiX, 0.01) << n;
    EXPECT_NEAR(tiff.info.dpiY, c.dpiY, 0.01) << n;
  }
}

TEST(TiffDecoder, OrientationTagIsReportedAndPixelsStayAsStored) {
  TempDir dir;
  // 6 and 8 stand for quarter turns, which would make the picture 24 wide if applied. A width of
  // 40 and an unmoved pattern show that the tag is only reported.
  for (std::uint16_t orientation : {1, 3, 4, 6, 8}) {
    TiffPage page = RgbPage();
    page.orientation = orientation;
    const std::string path = dir.Path(test_support::NumberedName("o", orientation, ".tif"));
    WriteTiff(path, {page});
    Loaded tiff = Load(path);
    ASSERT_EQ(tiff.open, Ok);
    EXPECT_EQ(tiff.info.orientation, orientation);
    EXPECT_EQ(tiff.info.width, 40u);
    ASSERT_EQ(tiff.decode, Ok);
    ExpectPattern(tiff.image);
  }
}

// libtiff writes its directory after the pixels, so a cut-short file from it has none. Made
// by hand: the directory first, then one 8-pixel grey strip per row, row y of value 10 * y.
Bytes GreyTiffDirectoryFirst() {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto u16 = [&](std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  constexpr std::uint32_t kEntries = 9;
  // Header, entry count, nine entries of 12 bytes and the next-directory link end at 122, so the
  // counts start at 154 and the pixels at 186. These offsets are fixed before anything is written:
  // another entry needs kEntries raised, or they all point wrong.
  constexpr std::uint32_t kOffsets = 8 + 2 + kEntries * 12 + 4;  // the two arrays follow
  constexpr std::uint32_t kCounts = kOffsets + 8 * 4;
  constexpr std::uint32_t kPixels = kCounts + 8 * 4;
  // The value field is four bytes. A type 3 value is two bytes wide, and writing it low byte first
  // puts it in the leading half, where TIFF expects it. Eight type 4 values do not fit, so the
  // field holds their array's offset instead.
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t count,
                   std::uint32_t value) {
    u16(tag);
    u16(type);
    u32(count);
    u32(value);
  };
  u16(kEntries);
  // TIFF wants the entries in ascending order of tag.
  entry(256, 3, 1, 8);         // width
  entry(257, 3, 1, 8);         // height
  entry(258, 3, 1, 8);         // bits per sample
  entry(259, 3, 1, 1);         // no compression
  entry(262, 3, 1, 1);         // black is zero
  entry(273, 4, 8, kOffsets);  // strip offsets
  entry(277, 3, 1, 1);         // one sample per pixel
  entry(278, 3, 1, 1);         // one row per strip
  entry(279, 4, 8, kCounts);   // strip byte counts
  u32(0);
  // Strip i starts at 186 + 8 * i, so the rows lie in order and a cut at the end takes the lowest
  // ones first.
  for (std::uint32_t i = 0; i < 8; ++i) u32(kPixels + i * 8);
  for (std::uint32_t i = 0; i < 8; ++i) u32(8);
  for (std::uint8_t y = 0; y < 8; ++y) b.insert(b.end(), 8, static_cast<std::uint8_t>(10 * y));
  return b;
}

TEST(TiffDecoder, TruncatedStripsKeepTheRowsBeforeTheCut) {
  Bytes file = GreyTiffDirectoryFirst();
  TempDir dir;
  // Decoding the uncut file first shows that the hand-made bytes are valid, so the differences
  // below come from the cut.
  Loaded whole = LoadBytes(dir, file, "whole.tif");
  ASSERT_EQ(whole.decode, Ok);
  EXPECT_EQ(PixelAt(whole.image, 3, 7), (Rgb{70, 70, 70}));

  // The 250 bytes lose 28 and keep 222, which is 36 bytes into the pixels: rows 0 to 3 and half of
  // row 4.
  file.erase(file.end() - (8 * 3 + 4), file.end());  // rows 4 (half of it) to 7 are gone
  Loaded cut = LoadBytes(dir, file, "cut.tif");
  ASSERT_EQ(cut.open, Ok);
  // Missing strips are no error: decoding succeeds, and row 6, which has no data, comes out white.
  ASSERT_EQ(cut.decode, Ok);
  EXPECT_EQ(PixelAt(cut.image, 3, 3), (Rgb{30, 30, 30}));
  EXPECT_EQ(PixelAt(cut.image, 3, 6), kWhite);
}

TEST(TiffDecoder, UnsupportedOrBrokenDirectoriesDoNotLoad) {
  TempDir dir;
  // The directory offset of 8 is also the file's length, so there is nothing to read there.
  Bytes headerOnly = {'I', 'I', 42, 0, 8, 0, 0, 0};
  EXPECT_NE(LoadBytes(dir, headerOnly, "h.tif").open, Ok);
  Bytes farDirectory = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x0F};
  EXPECT_NE(LoadBytes(dir, farDirectory, "f.tif").open, Ok);
  // MM is a valid byte order and the offset is in range; the directory found there has an entry
  // count of zero.
  Bytes bigEndianHeader = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0};
  EXPECT_NE(LoadBytes(dir, bigEndianHeader, "m.tif").open, Ok);
}

}  // namespace
}  // namespace decode_test
