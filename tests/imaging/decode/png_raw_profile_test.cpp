// ImageMagick's "Raw profile type" text chunks as a second source of a PNG's record: the hex
// form read exactly or not at all, and a PNG with no eXIf or XMP iTXt but those chunks gives
// its EXIF, XMP and IPTC to the decoder.
#include "platform/gdiplus/decode/png/png_raw_profile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/file/safe_save.h"
#include "tests/imaging/fixtures/gdiplus_test_support.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/status_print.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the text form the reader expects: a newline, the name, the byte count padded to eight
// places, then lines of hex digits. Five bytes named iptc give "\niptc\n       5\n1c0200abff\n".
std::string Hex(const Bytes& bytes, const std::string& name) {
  std::string text = "\n" + name + "\n";
  char count[16];
  std::snprintf(count, sizeof count, "%8zu", bytes.size());
  text += count;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // True at i = 0 as well, which ends the count's line; after that, each line holds 36 bytes, or
    // 72 digits.
    if (i % 36 == 0) text += "\n";
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
    text += pair;
  }
  return text + "\n";
}

TEST(PngRawProfile, ReadsTheHexFormExactlyOrNotAtAll) {
  const Bytes bytes = {0x1C, 0x02, 0x00, 0xAB, 0xFF};
  const std::string good = Hex(bytes, "iptc");
  EXPECT_EQ(gdiplus::RawProfileBytes(good, 100), bytes);
  struct Bad {
    const char* what;
    std::string text;
  };
  // Each text breaks one rule. The good one ends in "ff\n": dropping two characters leaves an odd
  // digit, adding 00 makes six bytes against a count of 5, and zz replaces the last pair. The
  // 200-byte profile is well formed and fails only on the limit of 100.
  const Bad bad[] = {
      {"a digit short", good.substr(0, good.size() - 2) + "\n"},
      {"a byte too many", good.substr(0, good.size() - 1) + "00\n"},
      {"no hexadecimal digit", good.substr(0, good.size() - 3) + "zz\n"},
      {"no count", "\niptc\n\n1c02\n"},
      {"a count past the limit", Hex(Bytes(200, 1), "exif")},
  };
  for (const Bad& b : bad) EXPECT_TRUE(gdiplus::RawProfileBytes(b.text, 100).empty()) << b.what;
}

// Most significant byte first, the order PNG uses for chunk lengths and checksums.
void PutU32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// A tEXt chunk: keyword, NUL, text.
Bytes TextChunk(const std::string& keyword, const std::string& text) {
  Bytes data(keyword.begin(), keyword.end());
  data.push_back(0);
  data.insert(data.end(), text.begin(), text.end());
  Bytes chunk;
  // The length counts the keyword, NUL and text only, not the chunk type or the checksum.
  PutU32(chunk, static_cast<std::uint32_t>(data.size()));
  const std::string type = "tEXt";
  chunk.insert(chunk.end(), type.begin(), type.end());
  chunk.insert(chunk.end(), data.begin(), data.end());
  // A PNG checksum covers the type and the data but not the length. The inner call's result seeds
  // the outer one, so the two pieces are summed as if they were contiguous.
  const uLong crc = crc32(crc32(0, reinterpret_cast<const Bytef*>(type.data()), 4), data.data(),
                          static_cast<uInt>(data.size()));
  PutU32(chunk, static_cast<std::uint32_t>(crc));
  return chunk;
}

TEST(PngRawProfile, APngWithOnlyRawProfilesGivesItsRecord) {
  // A minimal little-endian TIFF: the directory at offset 8 has one entry, tag 0x010F, whose four
  // ASCII bytes "Abc" and NUL fit in the entry itself, then a zero for no further directory.
  const Bytes tiff = {'I', 'I', 42, 0, 8, 0,   0,   0,   1, 0, 0x0F, 0x01, 2,
                      0,   4,   0,  0, 0, 'A', 'b', 'c', 0, 0, 0,    0,    0};
  // The profile carries this six-byte prefix, while the metadata is expected to hold the TIFF
  // bytes alone.
  Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>";
  // One IPTC dataset: the 0x1C marker, record 2, dataset 120, a two-byte length of 3, then "cap".
  const Bytes iptc = {0x1C, 2, 120, 0, 3, 'c', 'a', 'p'};
  // The same IPTC wrapped as a Photoshop resource: signature, 8BIM, id 0x0404, an empty padded
  // name and a four-byte size. The final 8 is the size of iptc and must change with it.
  Bytes photoshop = {'P', 'h', 'o', 't', 'o', 's',  'h',  'o', 'p', ' ', '3', '.', '0',
                     0,   '8', 'B', 'I', 'M', 0x04, 0x04, 0,   0,   0,   0,   0,   8};
  photoshop.insert(photoshop.end(), iptc.begin(), iptc.end());

  test_support::ScratchFolder scratch;
  struct Case {
    const char* iptcName;
    Bytes iptcProfile;
  };
  // Both wrappings must give the same bare IPTC bytes, so the expectations below are shared.
  for (const Case& c : {Case{"iptc", iptc}, Case{"8bim", photoshop}}) {
    const std::string plain = scratch / "plain.png";
    gdiplus::RgbImage image{4, 3, Bytes(36, 0x80)};
    ASSERT_EQ(gdiplus::SaveSafely(plain,
                                  [&](gdiplus::ByteSink& sink) {
                                    return gdiplus::EncodePng(image, {72, 72}, sink);
                                  }),
              Ok);
    Bytes png = gdiplus_test::ReadBytes(plain);
    // The chunks go just after IHDR (8 + 25 bytes).
    Bytes chunks;
    for (const Bytes& chunk :
         {TextChunk("Raw profile type exif", Hex(app1, "exif")),
          TextChunk("Raw profile type xmp", Hex(Bytes(xmp.begin(), xmp.end()), "xmp")),
          TextChunk(std::string("Raw profile type ") + c.iptcName,
                    Hex(c.iptcProfile, c.iptcName))}) {
      chunks.insert(chunks.end(), chunk.begin(), chunk.end());
    }
    // 33 is the 8-byte signature plus IHDR: 4 length, 4 type, 13 data and 4 checksum bytes.
    png.insert(png.begin() + 33, chunks.begin(), chunks.end());
    const std::string raw = scratch / "raw.png";
    gdiplus_test::WriteBytes(raw, std::string(png.begin(), png.end()));

    std::unique_ptr<gdiplus::Decoder> decoder;
    ASSERT_EQ(gdiplus::OpenDecoder(raw, decoder), Ok);
    // A reference into the decoder, which must stay alive until the last comparison.
    const gdiplus::SourceMetadata& metadata = decoder->info().metadata;
    EXPECT_EQ(metadata.exif, tiff) << c.iptcName;
    EXPECT_EQ(std::string(metadata.xmp.begin(), metadata.xmp.end()), xmp) << c.iptcName;
    EXPECT_EQ(metadata.iptc, iptc) << c.iptcName;
  }
}

}  // namespace
