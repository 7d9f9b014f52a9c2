// The compiled resource table: the dialog template decoded field by field, the skin bitmap's
// layout and picture, and the icon file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/resource_table.h"

namespace {

using win32::resources::Entry;
using win32::resources::Find;
using win32::resources::kTypeBitmap;
using win32::resources::kTypeDialog;
using win32::resources::kTypeGroupIcon;

// Little-endian reads that stop at the end of the data instead of running past it.
class ByteReader {
 public:
  // Keeps only the entry's pointer and size, so the resource data must outlive the reader.
  explicit ByteReader(const Entry& entry) : data_(entry.data), size_(entry.size) {}

  // Past the end it returns 0, stays where it is and sets the overrun flag, so a test can go on
  // decoding and check once at the end.
  std::uint8_t Byte() {
    if (offset_ >= size_) {
      overrun_ = true;
      return 0;
    }
    return data_[offset_++];
  }
  std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | (Byte() << 8)); }
  std::int16_t Short() { return static_cast<std::int16_t>(Word()); }
  std::uint32_t Dword() { return Word() | (static_cast<std::uint32_t>(Word()) << 16); }
  // Consumes the closing zero as well, leaving the reader on the next field. Missing data reads as
  // 0, so an unterminated string ends the loop too.
  std::u16string Text() {
    std::u16string text;
    while (char16_t c = Word()) text += c;
    return text;
  }
  void AlignToDword() {
    while (offset_ % 4 != 0) Byte();
  }
  // Takes an absolute offset and checks nothing; an offset beyond the data shows up at the next
  // read. An earlier overrun stays recorded.
  void Seek(std::size_t offset) { offset_ = offset; }

  bool overrun() const { return overrun_; }
  // True only when the data was used up exactly, which overrun() alone cannot tell: that flag
  // stays clear when bytes are left over.
  bool atEnd() const { return offset_ == size_; }

 private:
  const unsigned char* data_;
  std::size_t size_;
  std::size_t offset_ = 0;
  bool overrun_ = false;
};

// Returns a reference in every case, so callers need no null check. A missing resource is reported
// as a failure and replaced by an empty entry, which is static because the reference outlives the
// call.
const Entry& Resource(unsigned type, unsigned id) {
  const Entry* entry = Find(type, id);
  if (entry == nullptr) {
    ADD_FAILURE() << "no resource of type " << type << " with id " << id;
    static const Entry kEmpty{0, 0, nullptr, 0};
    return kEmpty;
  }
  return *entry;
}

// An id counts only together with its type: 104 is a dialog and 109 a bitmap, and neither may be
// found under the other's type.
TEST(ResourceTable, FindsEachResourceOnlyUnderItsOwnType) {
  EXPECT_NE(Find(kTypeDialog, 104), nullptr);
  EXPECT_NE(Find(kTypeBitmap, 109), nullptr);
  EXPECT_NE(Find(kTypeGroupIcon, 113), nullptr);
  EXPECT_EQ(Find(kTypeBitmap, 104), nullptr);
  EXPECT_EQ(Find(kTypeDialog, 109), nullptr);
  EXPECT_EQ(Find(kTypeDialog, 105), nullptr);
}

// The fields a template item is checked for. Position and size are signed 16-bit values, and the
// id is signed so that -1 can stand in the table.
struct ExpectedItem {
  std::int32_t id;
  std::uint16_t classOrdinal;
  std::u16string title;
  std::int16_t x, y, cx, cy;
  std::uint32_t style;
};

// The fields are read strictly in sequence because the texts vary in length, so there are no fixed
// offsets to jump to. One wrongly sized field shifts all that follow, and the first failure is
// therefore the one to look at.
TEST(ResourceTable, NewSizeDialogTemplateDecodesToTheDialogAndItsSevenItems) {
  ByteReader in(Resource(kTypeDialog, 104));
  EXPECT_EQ(in.Word(), 1);  // dlgVer
  EXPECT_EQ(in.Word(), 0xFFFF);
  EXPECT_EQ(in.Dword(), 0u);  // help id
  EXPECT_EQ(in.Dword(), 0u);  // extended style
  EXPECT_EQ(in.Dword(), 0x80C800C8u);
  const std::uint16_t itemCount = in.Word();
  EXPECT_EQ(itemCount, 7);
  EXPECT_EQ(in.Short(), 0);
  EXPECT_EQ(in.Short(), 0);
  EXPECT_EQ(in.Short(), 125);
  EXPECT_EQ(in.Short(), 77);
  EXPECT_EQ(in.Word(), 0);  // no menu
  EXPECT_EQ(in.Word(), 0);  // the dialog class
  EXPECT_EQ(in.Text(), u"Enter New Size");
  EXPECT_EQ(in.Word(), 8);  // points
  EXPECT_EQ(in.Word(), 400);
  EXPECT_EQ(in.Byte(), 0);  // not italic
  EXPECT_EQ(in.Byte(), 1);  // DEFAULT_CHARSET
  EXPECT_EQ(in.Text(), u"MS Shell Dlg");

  // Listed in template order. Both labels share the id -1, so position and not id tells the items
  // apart.
  const std::vector<ExpectedItem> expected = {
      {1, 0x80, u"OK", 16, 56, 45, 14, 0x50010001},
      {2, 0x80, u"Cancel", 67, 56, 42, 14, 0x50010000},
      {-1, 0x82, u"Width", 11, 11, 20, 8, 0x50020000},
      {-1, 0x82, u"Height", 9, 28, 22, 8, 0x50020000},
      {1001, 0x81, u"", 35, 8, 83, 14, 0x50810080},
      {1002, 0x81, u"", 35, 26, 83, 14, 0x50810080},
      {1003, 0x80, u"preserve ratio?", 25, 43, 65, 10, 0x50010003},
  };
  // Bounded by both counts: a wrong itemCount has already failed above and must not index past the
  // table or decode items that do not exist.
  for (std::size_t i = 0; i < expected.size() && i < itemCount; ++i) {
    SCOPED_TRACE("item " + std::to_string(i + 1));
    const ExpectedItem& item = expected[i];
    // Each item starts on a multiple of four bytes, and the title decides the padding before the
    // next. The "Width" item has 28 bytes of fixed fields, 12 of title and 2 of creation data
    // size, 42 in all, so two bytes are skipped after it.
    in.AlignToDword();
    EXPECT_EQ(in.Dword(), 0u);  // help id
    EXPECT_EQ(in.Dword(), 0u);  // extended style
    EXPECT_EQ(in.Dword(), item.style);
    EXPECT_EQ(in.Short(), item.x);
    EXPECT_EQ(in.Short(), item.y);
    EXPECT_EQ(in.Short(), item.cx);
    EXPECT_EQ(in.Short(), item.cy);
    EXPECT_EQ(static_cast<std::int32_t>(in.Dword()), item.id);
    EXPECT_EQ(in.Word(), 0xFFFF);  // class by ordinal
    EXPECT_EQ(in.Word(), item.classOrdinal);
    EXPECT_EQ(in.Text(), item.title);
    EXPECT_EQ(in.Word(), 0);  // no creation data
  }
  // Together the two checks say that the template has exactly the expected length, neither short
  // nor with bytes to spare.
  EXPECT_FALSE(in.overrun());
  EXPECT_TRUE(in.atEnd()) << "bytes after the last item";
}

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{99, 154, 206};
constexpr Rgb kBlack{0, 0, 0};

// Lets GoogleTest print the channel values when a colour comparison fails.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// All four sides are inclusive: a single pixel has left equal to right and top equal to bottom.
struct Box {
  int left, top, right, bottom;
  bool operator==(const Box&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << "rows " << b.top << "-" << b.bottom << ", columns " << b.left << "-" << b.right;
}

// Bitmap 109 as a packed DIB: a 40-byte header, then 200 rows of 600 bytes, bottom row first.
class SkinBitmap : public ::testing::Test {
 protected:
  // A row of 200 pixels at three bytes is 600 bytes, already a multiple of four, so the DIB rows
  // need no padding and kStride is the plain product.
  static constexpr int kSize = 200;
  static constexpr std::size_t kHeaderSize = 40;
  static constexpr std::size_t kStride = kSize * 3;

  // Refers to the table's own entry, or to the empty one when the bitmap is missing.
  const Entry& skin_ = Resource(kTypeBitmap, 109);

  // The size must be exactly 40 + 600 * 200 = 120040 bytes. Pixel does no bounds check, so tests
  // assert this before they read any pixel.
  bool HasAllPixels() const { return skin_.size == kHeaderSize + kStride * kSize; }

  // x to the right, y down from the top-left pixel, as the window sees it.
  Rgb Pixel(int x, int y) const {
    // Rows are stored bottom first, so y is flipped: Pixel(0, 0) is at 40 + 199 * 600 = 119440,
    // the start of the last stored row.
    const unsigned char* p = skin_.data + kHeaderSize + (kSize - 1 - y) * kStride + 3 * x;
    // A 24-bit DIB stores blue, green, red; the order is turned round here.
    return {p[2], p[1], p[0]};
  }

  // Rows and columns, both ends included, of the non-white pixels inside the area.
  Box InkBox(Box area) const {
    // Starts inside out, so the first non-white pixel sets all four sides. An area without ink
    // returns {200, 200, -1, -1}, which equals no real box.
    Box ink{kSize, kSize, -1, -1};
    for (int y = area.top; y <= area.bottom; ++y) {
      for (int x = area.left; x <= area.right; ++x) {
        if (Pixel(x, y) == kWhite) continue;
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x),
               std::max(ink.bottom, y)};
      }
    }
    return ink;
  }
};

TEST_F(SkinBitmap, IsA200By200BottomUp24BitUncompressedDib) {
  ByteReader in(skin_);
  EXPECT_EQ(in.Dword(), kHeaderSize);
  EXPECT_EQ(static_cast<std::int32_t>(in.Dword()), 200);
  EXPECT_EQ(static_cast<std::int32_t>(in.Dword()), 200) << "positive height: bottom-up";
  EXPECT_EQ(in.Word(), 1);    // planes
  EXPECT_EQ(in.Word(), 24);   // bits per pixel
  EXPECT_EQ(in.Dword(), 0u);  // BI_RGB
  // The reads so far end at byte 20. This skips the image size and resolution fields and goes to
  // the count of colours used.
  in.Seek(32);
  EXPECT_EQ(in.Dword(), 0u) << "no colour table";
  EXPECT_TRUE(HasAllPixels()) << skin_.size << " bytes";
}

TEST_F(SkinBitmap, CloseGlyphLiesInsideTheHotSpotWithWhiteAroundIt) {
  ASSERT_TRUE(HasAllPixels());
  // Hot spot x 176-194, y 6-19; glyph x 178-188, y 8-17.
  for (int y = 6; y <= 19; ++y) {
    for (int x = 176; x <= 194; ++x) {
      // Only the margin is checked in this loop; the glyph's own pixels have their rules below.
      const bool inGlyph = x >= 178 && x <= 188 && y >= 8 && y <= 17;
      if (!inGlyph) {
        EXPECT_EQ(Pixel(x, y), kWhite) << "margin pixel " << x << ", " << y;
      }
    }
  }
  // The border loops leave out the corner pixels, which are not black but a shade of their own and
  // are checked last.
  for (int x = 179; x <= 187; ++x) {
    EXPECT_EQ(Pixel(x, 8), kBlack) << "top border at x " << x;
    EXPECT_EQ(Pixel(x, 17), kBlack) << "bottom border at x " << x;
  }
  for (int y = 9; y <= 16; ++y) {
    EXPECT_EQ(Pixel(178, y), kBlack) << "left border at y " << y;
    EXPECT_EQ(Pixel(188, y), kBlack) << "right border at y " << y;
    for (int x = 179; x <= 187; ++x)
      EXPECT_NE(Pixel(x, y), kWhite) << "interior " << x << ", " << y;
  }
  for (auto [x, y] : {std::pair{178, 8}, {188, 8}, {178, 17}, {188, 17}}) {
    Rgb corner = Pixel(x, y);
    EXPECT_TRUE(corner != kBlack && corner.b > corner.r && corner.r < 128)
        << "corner " << x << ", " << y << " is " << corner << ", not dark blue-grey";
  }
}

TEST_F(SkinBitmap, BullseyeRingsLieAtTheirRadii) {
  ASSERT_TRUE(HasAllPixels());
  // Along the row through the centre: each ring's middle is blue, each gap's middle white.
  struct Sample {
    int x;
    Rgb colour;
  };
  // The centre is at 99, so a sample's distance from 99 is its radius: 123 is 24 to the right, 51
  // is 48 to the left.
  for (const Sample& s : std::vector<Sample>{{99, kBlue},    // centre dot
                                             {111, kWhite},  // gap, radius 12
                                             {123, kBlue},   // second ring, radius 24
                                             {135, kWhite},  // gap, radius 36
                                             {147, kBlue},   // outer ring, radius 48
                                             {155, kWhite},  // just outside
                                             {51, kBlue},    // outer ring, left side
                                             {63, kWhite}}) {
    EXPECT_EQ(Pixel(s.x, 99), s.colour) << "x " << s.x;
    // The same positions are used down the centre column, so a ring stretched in one direction
    // fails.
    EXPECT_EQ(Pixel(99, s.x), s.colour) << "y " << s.x;
  }
}

TEST_F(SkinBitmap, EachElementsInkStaysInItsBox) {
  ASSERT_TRUE(HasAllPixels());
  struct Case {
    const char* element;
    Box searched;
    Box ink;
  };
  // The searched areas together cover the whole bitmap, so stray ink anywhere widens some box.
  // Column 176 belongs to two areas, which does no harm as it must be white in both: the text ends
  // at 174 and the glyph starts at 178.
  for (const Case& c : std::vector<Case>{
           {"drag files here", {0, 0, 176, 39}, {25, 12, 174, 35}},
           {"bull's-eye", {0, 40, 199, 159}, {44, 44, 154, 154}},
           {"to resize", {0, 160, 199, 199}, {53, 166, 146, 183}},
           {"close glyph", {176, 0, 199, 39}, {178, 8, 188, 17}},
       }) {
    Box ink = InkBox(c.searched);
    EXPECT_EQ(ink, c.ink) << c.element;
  }
}

TEST_F(SkinBitmap, TextIsGreyOnWhite) {
  ASSERT_TRUE(HasAllPixels());
  // White also passes the grey test, so without this flag a blank picture would succeed.
  bool sawFullGrey = false;
  for (int y : {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,  23,  24,  25,
                26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 165, 170, 175, 180}) {
    // Stops at column 169, which keeps the coloured close glyph out of the upper rows.
    for (int x = 0; x < 170; ++x) {
      Rgb c = Pixel(x, y);
      // Equal channels from 170 to 255 allow the text colour and its blends into white. The
      // assertion ends the test at the first bad pixel instead of reporting thousands.
      ASSERT_TRUE(c.r == c.g && c.g == c.b && c.r >= 170) << x << ", " << y << " is " << c;
      sawFullGrey = sawFullGrey || c.r == 170;
    }
  }
  EXPECT_TRUE(sawFullGrey) << "no pixel of the text reaches (170, 170, 170)";
}

TEST(ResourceTable, IconIsOne32By32ImageWith256Colours) {
  const Entry& icon = Resource(kTypeGroupIcon, 113);
  // 40 + 1024 + 1024 + 128 = 2216 bytes. The mask has one bit per pixel, so a row of 32 takes 4
  // bytes.
  constexpr std::uint32_t kImageSize =
      40 + 256 * 4 + 32 * 32 + 32 * 4;  // header, palette, bits, mask
  ByteReader in(icon);
  EXPECT_EQ(in.Word(), 0);  // reserved
  EXPECT_EQ(in.Word(), 1);  // icon, not cursor
  EXPECT_EQ(in.Word(), 1);  // images
  EXPECT_EQ(in.Byte(), 32);
  EXPECT_EQ(in.Byte(), 32);
  // The count is a single byte, which cannot hold 256; 0 stands for it.
  EXPECT_EQ(in.Byte(), 0);  // 256 colours
  EXPECT_EQ(in.Byte(), 0);
  EXPECT_EQ(in.Word(), 1);  // planes
  EXPECT_EQ(in.Word(), 8);
  EXPECT_EQ(in.Dword(), kImageSize);
  const std::uint32_t offset = in.Dword();
  // The image must end exactly where the resource ends. The unchecked indexing further down relies
  // on this, so a mismatch stops the test here.
  ASSERT_EQ(offset + kImageSize, icon.size);

  in.Seek(offset);
  EXPECT_EQ(in.Dword(), 40u);
  EXPECT_EQ(in.Dword(), 32u);
  // An icon's header gives twice the picture's height, 32 colour rows plus 32 mask rows.
  EXPECT_EQ(in.Dword(), 64u) << "colour rows and mask rows";
  EXPECT_EQ(in.Word(), 1);
  EXPECT_EQ(in.Word(), 8);
  EXPECT_EQ(in.Dword(), 0u);  // BI_RGB
  EXPECT_FALSE(in.overrun());

  // The bull's-eye's centre is blue and shown; the outermost corner is masked out.
  const std::size_t palette = offset + 40;
  const std::size_t bits = palette + 256 * 4;
  const std::size_t mask = bits + 32 * 32;
  // Looks up a pixel's one-byte index in the palette, whose four-byte entries begin blue, green,
  // red. Rows are bottom first: (16, 10) lies in stored row 21, at bits + 21 * 32 + 16.
  auto colourAt = [&](int x, int y) {
    const unsigned char* entry = icon.data + palette + 4 * icon.data[bits + (31 - y) * 32 + x];
    return std::vector<int>{entry[2], entry[1], entry[0]};
  };
  // The highest bit of a mask byte is the leftmost pixel. For (31, 31) that is byte 3 of the first
  // stored row and bit 0x01; a set bit means the pixel is not drawn.
  auto maskedAt = [&](int x, int y) {
    return (icon.data[mask + (31 - y) * 4 + x / 8] & (0x80 >> (x % 8))) != 0;
  };
  EXPECT_EQ(colourAt(16, 10), (std::vector<int>{99, 154, 206})) << "second ring";
  EXPECT_FALSE(maskedAt(16, 16));
  EXPECT_TRUE(maskedAt(0, 0));
  EXPECT_TRUE(maskedAt(31, 31));
}

}  // namespace
