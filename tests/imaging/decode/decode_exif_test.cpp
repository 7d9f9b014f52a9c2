// The EXIF reader on well-formed and broken blocks, and on a block libexif wrote.
#include <gtest/gtest.h>
#include <libexif/exif-data.h>

#include <cstdlib>

#include "platform/gdiplus/decode/exif_fields.h"
#include "tests/imaging/fixtures/decode_test_support.h"

namespace decode_test {
namespace {

using gdiplus::ExifOrientation;
using gdiplus::ParseExif;

int Orientation(const Bytes& b) { return ExifOrientation(b.data(), b.size()); }

// Covers 8 values x 2 byte orders x 2 framings, 32 blocks in all. The optional header is the Exif
// marker that comes before the TIFF data in a JPEG.
TEST(ExifOrientation, ReadsEveryValueInBothByteOrdersWithOrWithoutTheExifHeader) {
  for (int value = 1; value <= 8; ++value) {
    for (bool bigEndian : {false, true}) {
      for (bool header : {false, true}) {
        EXPECT_EQ(Orientation(ExifWithOrientation(value, bigEndian, header)), value)
            << value << (bigEndian ? " MM" : " II") << (header ? " Exif" : "");
      }
    }
  }
}

TEST(ExifOrientation, InvalidValuesMeanUpright) {
  for (int value : {0, 9, 0xFFFF}) {
    EXPECT_EQ(Orientation(ExifWithOrientation(value, false, false)), 1) << value;
  }
}

TEST(ExifOrientation, MalformedBlocksMeanUpright) {
  // The baseline is 6 because upright is 1: a result of 1 below can then only be the fallback, not
  // the stored value.
  const Bytes good = ExifWithOrientation(6, false, false);
  ASSERT_EQ(Orientation(good), 6);

  EXPECT_EQ(ExifOrientation(nullptr, 0), 1);
  // Cut anywhere before the value ends: no read may go past the end.
  for (std::size_t n = 0; n < 20; ++n) {  // 20: the orientation value complete
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(Orientation(cut), 1) << n;
  }
  Bytes badMagic = good;
  // TIFF data is recognised by the number 42 here.
  badMagic[2] = 43;
  EXPECT_EQ(Orientation(badMagic), 1);
  Bytes farIfd = good;
  // Read as little-endian, the offset becomes 0x7F0000F0.
  farIfd[4] = 0xF0;  // IFD0 offset beyond the block
  farIfd[7] = 0x7F;
  EXPECT_EQ(Orientation(farIfd), 1);
  Bytes manyEntries = good;
  manyEntries[8] = 0xFF;  // 65535 entries claimed, one present
  manyEntries[9] = 0xFF;
  EXPECT_EQ(Orientation(manyEntries), 6);  // the entry before the end is still read
  Bytes wrongType = good;
  wrongType[12] = 4;  // LONG instead of SHORT
  EXPECT_EQ(Orientation(wrongType), 1);
}

TEST(ExifOrientation, ReadsWhatLibexifWrites) {
  for (ExifByteOrder order : {EXIF_BYTE_ORDER_INTEL, EXIF_BYTE_ORDER_MOTOROLA}) {
    ExifData* data = exif_data_new();
    exif_data_set_byte_order(data, order);
    ExifEntry* entry = exif_entry_new();
    // The entry must join the directory before it is initialised: libexif takes the byte order
    // from the data it belongs to, and only then allocates the storage written below.
    exif_content_add_entry(data->ifd[EXIF_IFD_0], entry);
    exif_entry_initialize(entry, EXIF_TAG_ORIENTATION);
    exif_set_short(entry->data, order, 7);
    // The directory holds its own reference, so this drops just the one from exif_entry_new.
    exif_entry_unref(entry);
    unsigned char* block = nullptr;
    unsigned int size = 0;
    exif_data_save_data(data, &block, &size);
    exif_data_unref(data);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(ExifOrientation(block, size), 7);
    // The saved block is separate from the ExifData already released, and the caller has to free
    // it.
    std::free(block);
  }
}

TEST(ParseExif, ReadsTheResolutionInInchesOrCentimetres) {
  // II, IFD0 at 8 with three entries, then two rationals at 50 and 58.
  auto block = [](std::uint16_t unit) {
    Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0, 3, 0};
    // Writes one 12-byte entry with a count of 1. A rational (type 5) does not fit in the value
    // field, which holds its offset instead; a short (type 3) is stored in place.
    auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
      Bytes e = {static_cast<std::uint8_t>(tag),
                 static_cast<std::uint8_t>(tag >> 8),
                 static_cast<std::uint8_t>(type),
                 0,
                 1,
                 0,
                 0,
                 0,
                 static_cast<std::uint8_t>(value),
                 static_cast<std::uint8_t>(value >> 8),
                 0,
                 0};
      b.insert(b.end(), e.begin(), e.end());
    };
    entry(0x011A, 5, 50);
    entry(0x011B, 5, 58);
    entry(0x0128, 3, unit);
    // No further directory follows. These four bytes end at 10 + 3 x 12 + 4 = 50, where the first
    // rational must start.
    b.insert(b.end(), {0, 0, 0, 0});
    b.insert(b.end(), {0x2C, 1, 0, 0, 1, 0, 0, 0});  // 300 / 1
    b.insert(b.end(), {0x96, 0, 0, 0, 1, 0, 0, 0});  // 150 / 1
    return b;
  };
  Bytes inch = block(2);
  auto fields = ParseExif(inch.data(), inch.size());
  EXPECT_DOUBLE_EQ(fields.dpiX, 300.0);
  EXPECT_DOUBLE_EQ(fields.dpiY, 150.0);
  EXPECT_EQ(fields.orientation, 1);
  Bytes cm = block(3);
  // Unit 3 is centimetres: 300 x 2.54 = 762 per inch.
  EXPECT_DOUBLE_EQ(ParseExif(cm.data(), cm.size()).dpiX, 762.0);
  // Unit 1 gives no absolute unit, so no resolution is reported and the field stays 0.
  Bytes none = block(1);
  EXPECT_DOUBLE_EQ(ParseExif(none.data(), none.size()).dpiX, 0.0);
}

}  // namespace
}  // namespace decode_test
