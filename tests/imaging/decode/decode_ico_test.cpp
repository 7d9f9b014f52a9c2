// Icons: every kind of entry, the choice of entry, and icons that lie about themselves.
#include <gtest/gtest.h>

#include "platform/gdiplus/limits.h"
#include "tests/imaging/fixtures/ico_fixtures.h"
#include "tests/support/whole_image_decode.h"

namespace decode_test {
namespace {

// 5 x 3, so every depth's rows need padding; colours run diagonally, and every third pixel is
// transparent, every third half transparent (opaque where only the mask can say).
IconPicture Pattern() {
  IconPicture p;
  p.width = 5;
  p.height = 3;
  // As 2 * y is even, % 2 leaves only x to decide: the first two colours alternate by column and
  // every row reads the same, which a 1-bit entry can hold. The kind test's % 4 form moves the
  // colours along by two with each row.
  p.colorAt = [](std::uint32_t x, std::uint32_t y) { return kIconColors[(x + 2 * y) % 2]; };
  // Row 0 reads 0, 255, 128, 0, 255, and each row below starts one step further on, so a row out
  // of place shows in the transparency too.
  p.alphaAt = [](std::uint32_t x, std::uint32_t y) -> std::uint8_t {
    const std::uint32_t phase = (x + y) % 3;
    return phase == 0 ? 0 : phase == 1 ? 255 : 128;
  };
  return p;
}

// A flat picture, for telling entries apart.
IconPicture Flat(std::uint32_t width, std::uint32_t height, Rgb color) {
  IconPicture p;
  p.width = width;
  p.height = height;
  p.colorAt = [color](std::uint32_t, std::uint32_t) { return color; };
  p.alphaAt = [](std::uint32_t, std::uint32_t) -> std::uint8_t { return 255; };
  return p;
}

// The directory is given the picture's own size, so the two agree; cases that need a disagreement
// change the returned entry or call Listed themselves.
IconEntry Entry(IconKind kind, const IconPicture& p) {
  return Listed(MakeIconEntry(kind, p), p.width, p.height);
}

struct KindCase {
  // Used as the gtest parameter name, which must be unique in its suite and made of letters,
  // digits and underscores.
  const char* name;
  IconKind kind;
  // False for Dib1 alone: one bit a pixel tells just two colours apart.
  bool fourColours;  // the pattern in all four colours rather than two
};

class IcoKindTest : public testing::TestWithParam<KindCase> {};

// The expected pixel depends on the kind as well as the picture: a half transparent pixel is
// blended over white where alpha is stored, but opaque where there is just a mask. The comparison
// is exact, with no tolerance as for lossy formats.
TEST_P(IcoKindTest, DecodesOverWhiteWithTheMaskOrTheAlpha) {
  const KindCase& c = GetParam();
  IconPicture p = Pattern();
  if (c.fourColours) {
    p.colorAt = [](std::uint32_t x, std::uint32_t y) { return kIconColors[(x + 2 * y) % 4]; };
  }
  TempDir dir;
  const Loaded image = LoadBytes(dir, MakeIco({Entry(c.kind, p)}), "icon.ico");
  ASSERT_EQ(image.open, Ok);
  ASSERT_EQ(image.info.width, 5u);
  ASSERT_EQ(image.info.height, 3u);
  ASSERT_EQ(image.decode, Ok);
  // All pixels are compared because padding errors appear only after the first stored row: at 24
  // bits a row of 5 pixels takes 15 bytes and is padded to 16, at 8 bits it takes 5 and is padded
  // to 8.
  for (std::uint32_t y = 0; y < 3; ++y) {
    for (std::uint32_t x = 0; x < 5; ++x) {
      EXPECT_EQ(PixelAt(image.image, x, y), ShownOverWhite(c.kind, p, x, y))
          << "at " << x << ", " << y;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, IcoKindTest,
    testing::Values(KindCase{"Png", IconKind::kPng, true}, KindCase{"Dib1", IconKind::kDib1, false},
                    KindCase{"Dib4", IconKind::kDib4, true},
                    KindCase{"Dib8", IconKind::kDib8, true},
                    KindCase{"Dib24", IconKind::kDib24, true},
                    KindCase{"Dib32WithAlpha", IconKind::kDib32Alpha, true},
                    KindCase{"Dib32AlphaZeroUsesTheMask", IconKind::kDib32Masked, true}),
    [](const testing::TestParamInfo<KindCase>& info) { return info.param.name; });

// One open decoder must serve two decodes, so nothing the first leaves behind may change the
// second. Whether the colours are right is the kind test's business; here the two results are only
// compared with each other.
TEST(IcoDecoder, DecodesTheSameTwice) {
  TempDir dir;
  for (IconKind kind : {IconKind::kPng, IconKind::kDib8}) {
    std::unique_ptr<gdiplus::Decoder> decoder;
    ASSERT_EQ(
        gdiplus::OpenDecoder(dir.Write("twice.ico", MakeIco({Entry(kind, Pattern())})), decoder),
        Ok);
    // Two separate images, so the second decode can't pass on pixels left by the first.
    gdiplus::RgbImage once;
    gdiplus::RgbImage again;
    ASSERT_EQ(test_support::DecodeWhole(*decoder, once, 5, 3), Ok);
    ASSERT_EQ(test_support::DecodeWhole(*decoder, again, 5, 3), Ok);
    EXPECT_EQ(once.pixels, again.pixels);
  }
}

// Which entry is shown: each entry is flat in a colour of its own.
struct ChoiceCase {
  const char* name;
  std::vector<IconEntry> entries;
  // The size of the entry that should win, which may differ from what the directory lists, as with
  // 512 x 300 listed as 0 x 0.
  std::uint32_t width;
  std::uint32_t height;
  Rgb shown;
};

std::vector<ChoiceCase> ChoiceCases() {
  using K = IconKind;
  // Listed as 48 x 48 over a 32 x 32 bitmap: by its listing it would beat the 16 x 16 entry beside
  // it, so showing red proves it was dropped.
  IconEntry lying = Entry(K::kDib24, Flat(32, 32, kGreen));
  lying.listedWidth = 48;
  lying.listedHeight = 48;
  IconEntry cutOff = Entry(K::kPng, Flat(40, 40, kGreen));
  // Far beyond the end of the file, while the listed 40 x 40 would otherwise win over 16 x 16.
  cutOff.offset = 1u << 30;
  // For the area case, 64 x 8 is 512 pixels and 24 x 24 is 576, so the shorter entry wins. In the
  // tie cases the winner is listed after a rival, except in the full tie, where the order alone
  // decides.
  return {
      {"LargestWhereverListed",
       {Entry(K::kDib8, Flat(16, 16, kRed)), Entry(K::kDib8, Flat(48, 48, kBlue)),
        Entry(K::kDib32Alpha, Flat(32, 32, kGreen))},
       48,
       48,
       kBlue},
      {"AreaDecidesNotTheLongerSide",
       {Entry(K::kDib24, Flat(64, 8, kRed)), Entry(K::kDib24, Flat(24, 24, kBlue))},
       24,
       24,
       kBlue},
      {"TieGoesToTheMostColour",
       {Entry(K::kDib4, Flat(32, 32, kRed)), Entry(K::kDib32Alpha, Flat(32, 32, kBlue)),
        Entry(K::kDib8, Flat(32, 32, kGreen))},
       32,
       32,
       kBlue},
      {"TieOfPngAndDib",
       {Entry(K::kDib24, Flat(32, 32, kRed)), Entry(K::kPng, Flat(32, 32, kBlue))},
       32,
       32,
       kBlue},
      {"FullTieGoesToTheFirstListed",
       {Entry(K::kDib24, Flat(32, 32, kRed)), Entry(K::kDib24, Flat(32, 32, kBlue))},
       32,
       32,
       kRed},
      {"PngOf256ListedAsZero",
       {Entry(K::kDib32Alpha, Flat(48, 48, kRed)), Entry(K::kPng, Flat(256, 256, kBlue))},
       256,
       256,
       kBlue},
      {"PngBeyond256ListedAsZero",
       {Entry(K::kPng, Flat(256, 256, kRed)),
        Listed(MakeIconEntry(K::kPng, Flat(512, 300, kBlue)), 0, 0)},
       512,
       300,
       kBlue},
      {"AnEntryContradictingTheDirectoryIsPassedOver",
       {Entry(K::kDib24, Flat(16, 16, kRed)), lying},
       16,
       16,
       kRed},
      {"AnEntryPastTheEndIsPassedOver",
       {cutOff, Entry(K::kDib1, Flat(16, 16, kBlue))},
       16,
       16,
       kBlue},
  };
}

class IcoChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(IcoChoiceTest, ShowsTheLargestEntry) {
  const ChoiceCase& c = GetParam();
  TempDir dir;
  const Loaded image = LoadBytes(dir, MakeIco(c.entries), "icon.ico");
  ASSERT_EQ(image.open, Ok);
  EXPECT_EQ(image.info.width, c.width);
  EXPECT_EQ(image.info.height, c.height);
  ASSERT_EQ(image.decode, Ok);
  // The centre pixel is enough to name the entry, each being flat in its own colour.
  EXPECT_EQ(PixelAt(image.image, c.width / 2, c.height / 2), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Choices, IcoChoiceTest, testing::ValuesIn(ChoiceCases()),
                         [](const testing::TestParamInfo<ChoiceCase>& info) {
                           return info.param.name;
                         });

// Icons that lie about themselves do not load, and take nothing with them.
struct HostileCase {
  const char* name;
  Bytes file;
};

Bytes Directory(std::uint16_t count) {
  // The six-byte header alone: reserved 0, type 1 for icons, then the count, low byte first. No
  // entries follow it.
  Bytes out = {0, 0, 1, 0, static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
  return out;
}

// Most cases spoil one thing in a sound 16 x 16 icon. It is the only entry, so once it is passed
// over there is no other to fall back on and the whole file must be refused.
std::vector<HostileCase> HostileCases() {
  using K = IconKind;
  const IconPicture p = Flat(16, 16, kRed);
  // The change runs after Entry has filled in the listing, so it can make the directory contradict
  // the data.
  auto with = [&](K kind, auto change) {
    IconEntry e = Entry(kind, p);
    change(e);
    return MakeIco({e});
  };
  // Each entry is sound by itself, so only their number can be the reason for refusal.
  std::vector<IconEntry> tooMany(gdiplus::limits::kMaxIconEntries + 1, Entry(K::kDib1, p));
  Bytes pngCut = MakeIconEntry(K::kPng, p);
  // IHDR takes 25 bytes: length 4, type 4, data 13, checksum 4. The size can still be read and
  // matches the listing, but no picture data follows.
  pngCut.resize(8 + 25);  // the signature and IHDR only
  Bytes rle = MakeIconEntry(K::kDib8, p);
  rle[16] = 1;  // BI_RLE8
  Bytes topDown = MakeIconEntry(K::kDib24, p);
  const Bytes minus32 = {0xE0, 0xFF, 0xFF, 0xFF};  // the height, -32: top-down
  std::copy(minus32.begin(), minus32.end(), topDown.begin() + 8);
  Bytes notDoubled = MakeIconEntry(K::kDib24, p);
  // An icon's bitmap height counts the colour rows and the mask rows, 32 for this picture; 16
  // leaves the mask out.
  notDoubled[8] = 16;
  // For DibLongerThanItsBytes, a row is 16 x 3 = 48 bytes, so 40 + 15 * 48 covers the header and
  // one row too few, with no mask.
  return {
      {"NoEntries", Directory(0)},
      {"MoreEntriesThanTheLimit", MakeIco(tooMany)},
      {"DirectoryPastTheEnd",
       [] {
         Bytes b = Directory(3);
         // Room for two entries of 16 bytes where the header promises three: 38 bytes instead of
         // 54.
         b.resize(6 + 16 * 2);
         return b;
       }()},
      {"OffsetPastTheEnd", with(K::kDib24, [](IconEntry& e) { e.offset = 0x7FFFFFF0; })},
      {"EntryRunsPastTheEnd", with(K::kDib24, [](IconEntry& e) { e.bytes = e.data.size() + 1; })},
      {"EntryInsideTheDirectory", with(K::kDib24, [](IconEntry& e) { e.offset = 2; })},
      {"EntryOfNoBytes", with(K::kDib24, [](IconEntry& e) { e.bytes = 0; })},
      {"DibWiderThanListed", with(K::kDib24, [](IconEntry& e) { e.listedWidth = 8; })},
      {"DibTallerThanListed", with(K::kDib24, [](IconEntry& e) { e.listedHeight = 8; })},
      {"DibHeightNotCountingTheMask", MakeIco({Listed(notDoubled, 16, 16)})},
      {"DibLongerThanItsBytes", with(K::kDib24, [](IconEntry& e) { e.bytes = 40 + 15 * 48; })},
      {"DibRunLengthCoded", MakeIco({Listed(rle, 16, 16)})},
      {"DibTopDown", MakeIco({Listed(topDown, 16, 16)})},
      {"PngLargerThanListed", with(K::kPng, [](IconEntry& e) { e.listedWidth = 8; })},
      {"PngSmallerThanTheZeroFor256", with(K::kPng, [](IconEntry& e) { e.listedWidth = 0; })},
      {"PngBeyondTheLimit",
       MakeIco({Listed(MakeIconEntry(K::kPng, Flat(gdiplus::limits::kMaxIconPngSide + 1, 1, kRed)),
                       0, 1)})},
      {"PngCutShortByItsBytes", MakeIco({Listed(pngCut, 16, 16)})},
      {"PngLongerThanItsBytes", with(K::kPng, [](IconEntry& e) { e.bytes = 40; })},
      {"Cursor", MakeIco({Entry(K::kDib24, p)}, 2)},
  };
}

class IcoHostileTest : public testing::TestWithParam<HostileCase> {};

TEST_P(IcoHostileTest, IsRefused) {
  TempDir dir;
  const Loaded image = LoadBytes(dir, GetParam().file, "icon.ico");
  // The refusal must come on opening; a file that opened and failed only in decoding would not
  // pass.
  EXPECT_EQ(image.open, UnknownImageFormat);
}

INSTANTIATE_TEST_SUITE_P(Hostile, IcoHostileTest, testing::ValuesIn(HostileCases()),
                         [](const testing::TestParamInfo<HostileCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace decode_test
