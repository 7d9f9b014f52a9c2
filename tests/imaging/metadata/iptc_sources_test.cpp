// IPTC wherever a writer leaves it: tag 33723 of a TIFF typed LONG (as ExifTool writes it)
// rather than UNDEFINED, and a JPEG with one APP13 block from each of two tools.
#include <gtest/gtest.h>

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

const Bytes kCaption = {0x1C, 2, 120, 0, 4, 'o', 'n', 'e', '!'};
const Bytes kKeyword = {0x1C, 2, 25, 0, 4, 't', 'w', 'o', '!'};

using Encode = Status (*)(const gdiplus::RgbImage&, gdiplus::Resolution, gdiplus::ByteSink&,
                          const gdiplus::Carried&);

Bytes Saved(const std::string& path, Encode encode, const Bytes& iptc) {
  gdiplus::RgbImage image{4, 3, Bytes(36, 0x80)};
  const gdiplus::Carried carried{{}, {}, {}, iptc};
  EXPECT_EQ(gdiplus::SaveSafely(path,
                                [&](gdiplus::ByteSink& sink) {
                                  return encode(image, {72, 72}, sink, carried);
                                }),
            Ok);
  return gdiplus_test::ReadBytes(path);
}

Bytes IptcOf(const std::string& path, const Bytes& bytes) {
  gdiplus_test::WriteBytes(path, std::string(bytes.begin(), bytes.end()));
  std::unique_ptr<gdiplus::Decoder> decoder;
  EXPECT_EQ(gdiplus::OpenDecoder(path, decoder), Ok);
  return decoder ? decoder->info().metadata.iptc : Bytes{};
}

TEST(IptcSources, TiffTag33723TypedLong) {
  test_support::ScratchFolder scratch;
  Bytes iptc = kCaption;
  iptc.insert(iptc.end(), kKeyword.begin(), kKeyword.end());
  iptc.resize(20, 0);  // a whole number of LONGs
  Bytes tiff = Saved(scratch / "undefined.tif", Encode{gdiplus::EncodeTiff}, iptc);
  // Our writer keeps little-endian order: find IFD 0's entry for 33723 and retype it.
  const std::uint32_t ifd = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | std::uint32_t{tiff[7]} << 24;
  const std::uint16_t count = static_cast<std::uint16_t>(tiff[ifd] | tiff[ifd + 1] << 8);
  bool found = false;
  for (std::uint32_t e = ifd + 2; e < ifd + 2 + count * 12u; e += 12) {
    if ((tiff[e] | tiff[e + 1] << 8) != 33723) continue;
    tiff[e + 2] = 4;  // LONG
    tiff[e + 4] = static_cast<std::uint8_t>(iptc.size() / 4);
    found = true;
  }
  ASSERT_TRUE(found);
  EXPECT_EQ(IptcOf(scratch / "long.tif", tiff), iptc);
}

TEST(IptcSources, EveryApp13BlockOfAJpeg) {
  test_support::ScratchFolder scratch;
  Bytes jpeg = Saved(scratch / "one.jpg", Encode{gdiplus::EncodeJpeg}, kCaption);
  // The APP13 segment again, its dataset the keyword: a second tool's block.
  std::size_t at = 2;
  while (at + 4 < jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] == 0xED)) {
    at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
  }
  ASSERT_LT(at + 4, jpeg.size());
  const std::size_t length = 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
  Bytes second(jpeg.begin() + at, jpeg.begin() + at + length);
  std::copy(kKeyword.begin(), kKeyword.end(), second.end() - kCaption.size() - 1);
  jpeg.insert(jpeg.begin() + at + length, second.begin(), second.end());
  Bytes both = kCaption;
  both.insert(both.end(), kKeyword.begin(), kKeyword.end());
  EXPECT_EQ(IptcOf(scratch / "two.jpg", jpeg), both);
}

}  // namespace
