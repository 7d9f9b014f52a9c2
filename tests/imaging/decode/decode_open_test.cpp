// OpenDecoder: the format comes from the file's first bytes, never its name; files that are
// no image, or that claim sizes beyond the limits, fail at open and leave nothing open.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/gdiplus/decode/image_format.h"
#include "platform/gdiplus/limits.h"
#include "tests/imaging/fixtures/decode_fixtures.h"

namespace decode_test {
namespace {

// These tests build small image files, write them to a temporary folder and pass the path to
// gdiplus::OpenDecoder, while the sniffing table hands leading bytes straight to
// gdiplus::SniffFormat. One group of builders gives complete 3 x 2 images through the shared
// fixtures, so a single set of expectations fits five formats. A second group gives files that
// state dimensions but hold no pixel data, so a short file can claim 100000 x 100000 pixels. Those
// builders all take width, then height, which lets a table or a loop treat them alike.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads to the end of the stream. A file that cannot be opened gives empty Bytes, not an error,
  // so a comparison with the expected bytes has to reveal it.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The 18 samples are 3 x 2 pixels of three channels, which relies on PngSpec describing 8-bit RGB
// unless told otherwise.
Bytes SmallPng() {
  PngSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.samples.assign(18, 7);
  return MakePng(spec);
}
Bytes SmallJpeg() {
  JpegSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.pixels.assign(18, 7);
  return MakeJpeg(spec);
}
Bytes SmallGif() {
  GifSpec spec;
  spec.screenWidth = 3;
  spec.screenHeight = 2;
  spec.globalColors = {kRed, kGreen};
  GifFrame frame;
  frame.width = 3;
  frame.height = 2;
  // One index per pixel, 3 x 2 = 6. Index 1 is the last entry of the two-colour table; a higher
  // one would have no colour.
  frame.indices.assign(6, 1);
  spec.frames = {frame};
  return MakeGif(spec);
}
Bytes SmallBmp() {
  BmpSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.pixels.assign(24, 7);
  return MakeBmp(spec);
}
// WriteTiff writes to a path, so the image is made in the caller's folder and read back. The
// caller can then store the same bytes under a different name.
Bytes SmallTiff(const TempDir& dir) {
  TiffPage page;
  page.width = 3;
  page.height = 2;
  page.samples.assign(18, 7);
  const std::string path = dir.Path("made.tif");
  WriteTiff(path, {page});
  return ReadAll(path);
}

// No name here ends in the extension of its content, so choosing a decoder by extension would fail
// these cases.
TEST(OpenDecoder, PicksTheDecoderByContentWhateverTheName) {
  TempDir dir;
  const std::pair<const char*, Bytes> files[] = {
      {"photo.jpg", SmallPng()}, {"picture.png", SmallJpeg()},    {"anim.bmp", SmallGif()},
      {"scan.gif", SmallBmp()},  {"noextension", SmallTiff(dir)}, {"image.PNG.txt", SmallPng()},
  };
  for (const auto& [name, bytes] : files) {
    Loaded image = LoadBytes(dir, bytes, name);
    ASSERT_EQ(image.open, Ok) << name;
    EXPECT_EQ(image.info.width, 3u) << name;
    EXPECT_EQ(image.info.height, 2u) << name;
    ASSERT_EQ(image.decode, Ok) << name;
    // Decoded pixels are three bytes each with no row padding, 3 x 2 x 3 = 18, whatever layout the
    // source format stored.
    EXPECT_EQ(image.image.pixels.size(), 18u) << name;
  }
}

// The brands of an ISO-BMFF `ftyp` box decide HEIC or AVIF; a box size counts its own header.
std::string Ftyp(const std::string& major, const std::string& compatible) {
  // The four zero bytes are the minor version, which stands between the major brand and the list
  // of compatible brands.
  const std::string body = "ftyp" + major + std::string(4, '\0') + compatible;
  // For example, Ftyp("heic", "mif1heic") has a body of 4 + 4 + 4 + 8 = 20 bytes and so states a
  // size of 24.
  const std::size_t size = body.size() + 4;
  // The size is big-endian and only its low two bytes are filled in, so a box must stay below
  // 65536 bytes. The braced list of chars keeps the leading NULs, which a C string would end at.
  return std::string{'\0', '\0', static_cast<char>(size >> 8), static_cast<char>(size)} + body;
}

struct SniffCase {
  const char* name;
  // A std::string with its own length, because several signatures contain NUL bytes.
  std::string head;
  gdiplus::ImageFormat format;
};

// The ftyp rows fix which brand wins. A heic major brand stays HEIC even with avif in its list,
// while mif1 or miaf as major lets a compatible avif decide. In the row with avif past the box,
// the box states 16 bytes and the file has 20, so the search must stop at the stated size.
TEST(SniffFormat, NamesTheFormatOfTheFirstBytes) {
  using gdiplus::ImageFormat;
  // Literals with a NUL inside are given an explicit length; without it the string would end at
  // the first NUL and the case would test fewer bytes.
  const SniffCase cases[] = {
      {"png", "\x89PNG\r\n\x1a\n", ImageFormat::Png},
      {"png cut", "\x89PNG\r\n\x1a", ImageFormat::Unknown},
      {"jpeg", "\xFF\xD8\xFF\xE0", ImageFormat::Jpeg},
      {"gif87a", "GIF87a", ImageFormat::Gif},
      {"gif89a", "GIF89a", ImageFormat::Gif},
      {"gif other", "GIF88a", ImageFormat::Unknown},
      {"tiff little", std::string("II*\0", 4), ImageFormat::Tiff},
      {"tiff big", std::string("MM\0*", 4), ImageFormat::Tiff},
      {"bigtiff", std::string("II+\0", 4), ImageFormat::Tiff},
      {"bmp", "BM", ImageFormat::Bmp},
      {"ico", std::string("\0\0\1\0", 4), ImageFormat::Ico},
      {"cursor", std::string("\0\0\2\0", 4), ImageFormat::Unknown},
      {"jxl codestream", "\xFF\x0A", ImageFormat::JpegXl},
      {"jxl container", std::string("\0\0\0\x0CJXL \r\n\x87\n", 12), ImageFormat::JpegXl},
      {"webp", std::string("RIFF\x10\0\0\0WEBP", 12), ImageFormat::Webp},
      {"riff other", std::string("RIFF\x10\0\0\0WAVE", 12), ImageFormat::Unknown},
      {"heic", Ftyp("heic", "mif1heic"), ImageFormat::Heic},
      {"heic by a compatible brand", Ftyp("abcd", "heix"), ImageFormat::Heic},
      {"mif1 alone", Ftyp("mif1", ""), ImageFormat::Heic},
      {"avif", Ftyp("avif", "mif1miaf"), ImageFormat::Avif},
      {"avis", Ftyp("avis", ""), ImageFormat::Avif},
      {"neutral major, avif compatible", Ftyp("mif1", "miafavif"), ImageFormat::Avif},
      {"miaf major, avif compatible", Ftyp("miaf", "avif"), ImageFormat::Avif},
      {"hevc major, avif compatible", Ftyp("heic", "avif"), ImageFormat::Heic},
      {"miaf alone", Ftyp("miaf", ""), ImageFormat::Unknown},
      {"mp4", Ftyp("isom", "iso2mp41"), ImageFormat::Unknown},
      {"avif brand past the box", Ftyp("mif1", "") + "avif", ImageFormat::Heic},
      {"empty", "", ImageFormat::Unknown},
  };
  for (const SniffCase& c : cases) {
    const auto* head = reinterpret_cast<const unsigned char*>(c.head.data());
    EXPECT_EQ(gdiplus::SniffFormat(head, c.head.size()), c.format) << c.name;
  }
}

TEST(OpenDecoder, FilesThatAreNoImageFail) {
  TempDir dir;
  // "BM" alone is sniffed as Bmp in the table above, yet it must fail here: a matching signature
  // is not enough, the header behind it has to be readable too.
  const std::pair<const char*, std::string> files[] = {
      {"photo.jpg", "This is a text file, not a photo.\n"},
      {"empty.png", ""},
      {"b.bmp", "B"},
      {"bm.bmp", "BM"},
      {"gif.gif", "GIF87"},
      {"png.png", "\x89PNG\r\n\x1a"},  // one byte short of the signature
      {"zip.jpg", "PK\x03\x04"},
      {"page.svg", "<!DOCTYPE html>\n<html><body><svg/></body></html>\n"},
      {"gzip.svgz", std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03\xcb\x48\xcd\xc9\xc9\x07\0"
                                "\x86\xa6\x10\x36\x05\0\0\0",
                                25)},  // "hello", gzipped
      {"signature.jp2", std::string("\0\0\0\x0CjP  \r\n\x87\n", 12)},
      {"soc_siz.j2k", "\xFF\x4F\xFF\x51"},
  };
  for (const auto& [name, text] : files) {
    std::unique_ptr<gdiplus::Decoder> decoder;
    EXPECT_NE(gdiplus::OpenDecoder(dir.Write(name, Bytes(text.begin(), text.end())), decoder), Ok)
        << name;
    EXPECT_EQ(decoder, nullptr) << name;
  }
  // The loop accepts any failure status, since a recognised but cut-off file may fail differently
  // from an unknown one. For plain text the exact status is fixed.
  std::unique_ptr<gdiplus::Decoder> decoder;
  EXPECT_EQ(gdiplus::OpenDecoder(dir.Write("photo.jpg", Bytes{'h', 'i', '\n'}), decoder),
            UnknownImageFormat);
}

TEST(OpenDecoder, MissingFilesFoldersAndSpecialFilesFail) {
  TempDir dir;
  std::unique_ptr<gdiplus::Decoder> decoder;
  EXPECT_EQ(gdiplus::OpenDecoder(dir.Path("missing.png"), decoder), FileNotFound);
  EXPECT_EQ(gdiplus::OpenDecoder("", decoder), FileNotFound);
  std::filesystem::create_directory(dir.Path("folder.png"));
  EXPECT_NE(gdiplus::OpenDecoder(dir.Path("folder.png"), decoder), Ok);
  // A FIFO with no writer would block an ordinary open for ever.
  ASSERT_EQ(mkfifo(dir.Path("pipe.png").c_str(), 0600), 0);
  EXPECT_NE(gdiplus::OpenDecoder(dir.Path("pipe.png"), decoder), Ok);
  // This device never reaches an end of file, so code that read the whole source first would not
  // return.
  EXPECT_NE(gdiplus::OpenDecoder("/dev/zero", decoder), Ok);
  // The same pointer went through every call above and must still hold no decoder.
  EXPECT_EQ(decoder, nullptr);
}

TEST(OpenDecoder, UnreadableFileIsAccessDenied) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  const std::string path = dir.Write("locked.png", SmallPng());
  // Mode 0 takes away the owner's permission as well. The file still exists, so the status must
  // differ from the one for a missing file.
  chmod(path.c_str(), 0);
  std::unique_ptr<gdiplus::Decoder> decoder;
  EXPECT_EQ(gdiplus::OpenDecoder(path, decoder), AccessDenied);
}

TEST(OpenDecoder, TheSourceIsNeverWritten) {
  TempDir dir;
  const Bytes bytes = SmallJpeg();
  const std::string path = dir.Write("keep.jpg", bytes);
  chmod(path.c_str(), 0444);  // read-only is enough to load
  const auto before = std::filesystem::last_write_time(path);
  {
    // The inner block destroys the loaded image before the checks, so a write made while closing
    // would be noticed too.
    Loaded image = Load(path);
    ASSERT_EQ(image.decode, Ok);
  }
  // Both content and time are compared, because rewriting the file with identical bytes would show
  // only in its time.
  EXPECT_EQ(ReadAll(path), bytes);
  EXPECT_EQ(std::filesystem::last_write_time(path), before);
}

// ---- headers claiming sizes beyond the limits ----

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  // This is the reflected CRC-32 that PNG chunks carry: it starts from all ones and is inverted at
  // the end.
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only for a set bit, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores its integers with the high byte first; the little-endian helpers below serve GIF and
// TIFF.
void PutBe32(Bytes& b, std::uint32_t v) {
  b.insert(b.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                     static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}
// Only the low 16 bits are kept, so a GIF side of 65536 would be written as 0. Callers must stay
// at or below 65535.
void PutLe16(Bytes& b, std::uint32_t v) {
  b.insert(b.end(), {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)});
}
void PutLe32(Bytes& b, std::uint32_t v) {
  PutLe16(b, v & 0xFFFF);
  PutLe16(b, v >> 16);
}

Bytes PngHeader(std::uint32_t width, std::uint32_t height) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  PutBe32(b, width);
  PutBe32(b, height);
  b.insert(b.end(), {8, 2, 0, 0, 0});
  // The checksum covers the chunk's type and data but not its length: it starts at 8 + 4 = 12 and
  // spans 4 + 13 = 17 bytes. It has to be correct, or the file would be refused for its checksum
  // before its size mattered.
  PutBe32(b, Crc32(b.data() + 12, 17));
  PutBe32(b, 1000);  // the pixel data's chunk begins, and the file ends
  b.insert(b.end(), {'I', 'D', 'A', 'T'});
  return b;
}

Bytes BmpHeader(std::uint32_t width, std::uint32_t height) {
  BmpSpec spec;
  spec.width = static_cast<std::int32_t>(width);
  spec.height = static_cast<std::int32_t>(height);
  return MakeBmp(spec);  // no pixel data at all
}

Bytes GifScreenAndFrame(std::uint32_t screenWidth, std::uint32_t screenHeight,
                        std::uint32_t frameWidth, std::uint32_t frameHeight) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  PutLe16(b, screenWidth);
  PutLe16(b, screenHeight);
  // The three zeros are the screen's flags, background index and aspect ratio.
  b.insert(b.end(), {0, 0, 0, ','});  // no colour table; then the image descriptor
  PutLe16(b, 0);
  PutLe16(b, 0);
  PutLe16(b, frameWidth);
  PutLe16(b, frameHeight);
  // No frame flags, a minimum LZW code size of 2, a terminator where data blocks would be, then
  // the trailer. The structure is complete but holds no pixels.
  b.insert(b.end(), {0, 2, 0, ';'});
  return b;
}
Bytes GifHeader(std::uint32_t width, std::uint32_t height) {
  return GifScreenAndFrame(width, height, width, height);
}
// The frame, not the screen, is what costs decoding time.
Bytes GifHugeFrame(std::uint32_t width, std::uint32_t height) {
  return GifScreenAndFrame(1, 1, width, height);
}

Bytes TiffHeader(std::uint32_t width, std::uint32_t height) {
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  // Each entry takes 12 bytes and holds one value. A 16-bit value (type 3) can be written as 32
  // bits because in little-endian order its bytes come first and zeros fill the rest.
  auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t value) {
    PutLe16(b, tag);
    PutLe16(b, type);
    PutLe32(b, 1);
    PutLe32(b, value);
  };
  // This count must equal the number of entry calls below, and TIFF wants the tags in ascending
  // order.
  PutLe16(b, 8);
  entry(256, 4, width);
  entry(257, 4, height);
  entry(258, 3, 8);
  entry(262, 3, 1);
  // The strip offset points past the end of the file, which is 8 + 2 + 8 x 12 + 4 = 110 bytes
  // long.
  entry(273, 4, 200);
  entry(277, 3, 1);
  entry(278, 4, 1);
  entry(279, 4, width);
  PutLe32(b, 0);
  return b;
}

Bytes JpegHeader(std::uint32_t width, std::uint32_t height) {
  // Start of image, a baseline frame header for one grey component, and a scan header.
  Bytes b = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8};
  // JPEG puts height before width, each in 16 bits. A side of 100000 would be cut to 34464, so the
  // table uses 65000 for this format.
  b.insert(b.end(), {static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height),
                     static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width)});
  b.insert(b.end(), {1, 1, 0x11, 0});
  b.insert(b.end(), {0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0, 0, 0, 0xFF, 0xD9});
  return b;
}

struct LimitCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::function<Bytes(std::uint32_t, std::uint32_t)> header;
  std::uint32_t width;
  std::uint32_t height;
};

// Each claims far more pixels than limits.h allows (JPEG and GIF store 16-bit sides).
const LimitCase kLimitCases[] = {
    {"PngHuge", PngHeader, 100000, 100000},
    {"PngLongSide", PngHeader, gdiplus::limits::kMaxSourceSide + 1, 1},
    {"BmpHuge", BmpHeader, 100000, 100000},
    {"BmpLongSide", BmpHeader, gdiplus::limits::kMaxSourceSide + 1, 1},
    {"TiffHuge", TiffHeader, 100000, 100000},
    {"GifHuge", GifHeader, 65535, 65535},
    {"GifHugeFrameOnTinyScreen", GifHugeFrame, 65535, 65535},
    {"JpegHuge", JpegHeader, 65000, 65000},
};

class SourceLimitTest : public ::testing::TestWithParam<LimitCase> {};

// The LongSide rows are one pixel high, so it is their side and not their pixel count that takes
// them over. Both kinds of excess must give the same status.
TEST_P(SourceLimitTest, HeaderBeyondTheLimitsFailsAtOpen) {
  const LimitCase& c = GetParam();
  TempDir dir;
  std::unique_ptr<gdiplus::Decoder> decoder;
  EXPECT_EQ(gdiplus::OpenDecoder(dir.Write("big", c.header(c.width, c.height)), decoder),
            OutOfMemory);
  EXPECT_EQ(decoder, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Limits, SourceLimitTest, ::testing::ValuesIn(kLimitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Opening reads the header only: a header within the limits opens even when the pixels it
// promises (here 400 megapixels) are not in the file.
TEST(OpenDecoder, LoadingReadsOnlyTheHeader) {
  TempDir dir;
  for (const auto& header : {PngHeader, BmpHeader, TiffHeader}) {
    // Declared inside the loop so that each decoder is destroyed before "big" is written again.
    std::unique_ptr<gdiplus::Decoder> decoder;
    ASSERT_EQ(gdiplus::OpenDecoder(dir.Write("big", header(20000, 20000)), decoder), Ok);
    EXPECT_EQ(decoder->info().width, 20000u);
    EXPECT_EQ(decoder->info().height, 20000u);
  }
  std::unique_ptr<gdiplus::Decoder> decoder;
  // A width of 300 needs both bytes of the field (0x012C), so a reader that dropped or swapped one
  // would be caught. The file has no quantisation or Huffman tables, and opening must not ask for
  // them.
  ASSERT_EQ(gdiplus::OpenDecoder(dir.Write("small.jpg", JpegHeader(300, 200)), decoder), Ok);
  EXPECT_EQ(decoder->info().width, 300u);
}

}  // namespace
}  // namespace decode_test
