// WebP: lossy and lossless, alpha over white, an animation's first frame on its canvas, the
// profile and the photo's record carried, EXIF orientation and resolution, the shrink while
// decoding, and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>

#include "tests/imaging/fixtures/webp_fixtures.h"

namespace decode_test {
namespace {

constexpr Rgba kOpaqueRed{255, 0, 0, 255};
constexpr Rgba kOpaqueBlue{0, 0, 255, 255};
constexpr Rgba kClearBlue{0, 0, 255, 0};
constexpr Rgba kHalfGreen{0, 255, 0, 128};
// 0 and 255 seen through alpha 128 over white (composite.h's OverWhite, exact).
constexpr Rgb kHalfGreenOverWhite{127, 255, 127};

struct Probe {
  std::uint32_t x;
  std::uint32_t y;
  Rgb expected;
};

struct WebpCase {
  const char* name;
  std::function<Bytes()> make;
  std::uint32_t width;
  std::uint32_t height;
  int tolerance;  // per channel: lossy colours are approximate
  std::vector<Probe> probes;
};

void PrintTo(const WebpCase& c, std::ostream* os) { *os << c.name; }

// Left third red, middle third half-transparent green, right third fully transparent blue.
WebpPicture Thirds(std::uint32_t width, std::uint32_t height) {
  return PictureOf(width, height, [&](std::uint32_t x, std::uint32_t) {
    return x < width / 3 ? kOpaqueRed : x < 2 * width / 3 ? kHalfGreen : kClearBlue;
  });
}

WebpPicture Halves(std::uint32_t width, std::uint32_t height) {
  return PictureOf(width, height, [&](std::uint32_t x, std::uint32_t) {
    return x < width / 2 ? kOpaqueRed : kOpaqueBlue;
  });
}

WebpPicture Solid(std::uint32_t width, std::uint32_t height, Rgba colour) {
  return PictureOf(width, height, [&](std::uint32_t, std::uint32_t) { return colour; });
}

const std::vector<Probe> kHalvesProbes = {{4, 4, kRed}, {27, 20, kBlue}};
const std::vector<Probe> kThirdsProbes = {
    {4, 4, kRed}, {16, 10, kHalfGreenOverWhite}, {28, 20, kWhite}};
// The first frame, red, 8 x 6 at (4, 2) on a 20 x 10 canvas; the second, blue, covers it all.
const std::vector<Probe> kFirstFrameProbes = {{4, 2, kRed},    {11, 7, kRed},  {3, 2, kWhite},
                                              {12, 7, kWhite}, {4, 1, kWhite}, {11, 8, kWhite},
                                              {0, 0, kWhite},  {19, 9, kWhite}};

Bytes FirstFrameAnimation(WebpKind kind) {
  return MakeWebpAnimation(20, 10, {{Solid(8, 6, kOpaqueRed), 4, 2}, {Solid(20, 10, kOpaqueBlue)}},
                           kind);
}

const WebpCase kCases[] = {
    {"lossy", [] { return EncodeWebp(Halves(32, 24), WebpKind::kLossy); }, 32, 24, 24,
     kHalvesProbes},
    {"lossless", [] { return EncodeWebp(Halves(32, 24), WebpKind::kLossless); }, 32, 24, 0,
     kHalvesProbes},
    {"lossy_alpha", [] { return EncodeWebp(Thirds(33, 24), WebpKind::kLossy); }, 33, 24, 24,
     kThirdsProbes},
    {"lossless_alpha", [] { return EncodeWebp(Thirds(33, 24), WebpKind::kLossless); }, 33, 24, 0,
     kThirdsProbes},
    {"animation_lossy_first_frame", [] { return FirstFrameAnimation(WebpKind::kLossy); }, 20, 10,
     24, kFirstFrameProbes},
    {"animation_lossless_first_frame", [] { return FirstFrameAnimation(WebpKind::kLossless); }, 20,
     10, 0, kFirstFrameProbes},
    // A frame covering its canvas is shrunk like a still.
    {"animation_whole_canvas_first_frame",
     [] {
       return MakeWebpAnimation(32, 24, {{Halves(32, 24)}, {Solid(32, 24, kOpaqueBlue)}},
                                WebpKind::kLossless);
     },
     32, 24, 0, kHalvesProbes},
};

class WebpDecodeTest : public ::testing::TestWithParam<WebpCase> {};

TEST_P(WebpDecodeTest, DecodesWhatTheFileHolds) {
  const WebpCase& c = GetParam();
  const Bytes file = c.make();
  ASSERT_FALSE(file.empty());
  TempDir dir;
  Loaded webp = LoadBytes(dir, file, "picture.webp");
  ASSERT_EQ(webp.open, Ok);
  EXPECT_EQ(webp.info.width, c.width);
  EXPECT_EQ(webp.info.height, c.height);
  EXPECT_EQ(webp.info.orientation, 1);
  EXPECT_FLOAT_EQ(webp.info.dpiX, 96);
  EXPECT_TRUE(webp.info.profile.icc.empty());
  ASSERT_EQ(webp.decode, Ok);
  ASSERT_EQ(webp.image.width, c.width);
  ASSERT_EQ(webp.image.height, c.height);
  for (const Probe& p : c.probes) {
    EXPECT_TRUE(Near(PixelAt(webp.image, p.x, p.y), p.expected, c.tolerance))
        << "at " << p.x << ", " << p.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WebpDecodeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// IFD0 with an orientation and, if dpi > 0, X/YResolution in inches.
Bytes ExifBlock(int orientation, std::uint32_t dpi, bool bigEndian, bool exifHeader) {
  Bytes b = ExifWithOrientation(orientation, bigEndian, exifHeader);
  if (dpi == 0) return b;
  const std::size_t tiff = exifHeader ? 6 : 0;
  auto put16 = [&](std::size_t at, unsigned v) {
    b[at] = static_cast<std::uint8_t>(bigEndian ? v >> 8 : v);
    b[at + 1] = static_cast<std::uint8_t>(bigEndian ? v : v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at + (bigEndian ? 0 : 2), v >> 16);
    put16(at + (bigEndian ? 2 : 0), v & 0xFFFF);
  };
  // Rebuilt as four entries: orientation, X and Y resolution (rationals after the IFD), unit.
  b.resize(tiff + 8 + 2 + 4 * 12 + 4 + 16);
  const std::size_t ifd = tiff + 8;
  const std::uint32_t rationals = 8 + 2 + 4 * 12 + 4;
  put16(ifd, 4);
  const std::uint32_t entries[4][4] = {{0x0112, 3, 1, static_cast<std::uint32_t>(orientation)},
                                       {0x011A, 5, 1, rationals},
                                       {0x011B, 5, 1, rationals + 8},
                                       {0x0128, 3, 1, 2}};
  for (int i = 0; i < 4; ++i) {
    const std::size_t at = ifd + 2 + 12 * i;
    put16(at, entries[i][0]);
    put16(at + 2, entries[i][1]);
    put32(at + 4, entries[i][2]);
    if (entries[i][1] == 3) {
      put16(at + 8, entries[i][3]);
      put16(at + 10, 0);
    } else {
      put32(at + 8, entries[i][3]);
    }
  }
  put32(ifd + 2 + 48, 0);
  for (std::uint32_t r : {rationals, rationals + 8}) {
    put32(tiff + r, dpi);
    put32(tiff + r + 4, 1);
  }
  return b;
}

TEST(WebpDecoder, CarriesTheProfileAndThePhotosRecord) {
  const Bytes icc(300, 0x5A);  // handed on as found; the colour code checks it
  const Bytes xmp = {'<', 'x', ':', 'x', 'm', 'p', 'm', 'e', 't', 'a', '/', '>'};
  for (bool exifHeader : {false, true}) {
    for (bool bigEndian : {false, true}) {
      const Bytes exif = ExifBlock(6, 300, bigEndian, exifHeader);
      const Bytes file = WithChunks(EncodeWebp(Halves(32, 24), WebpKind::kLossy), {icc, exif, xmp});
      ASSERT_FALSE(file.empty());
      TempDir dir;
      Loaded webp = LoadBytes(dir, file, "photo.webp");
      SCOPED_TRACE(std::string(bigEndian ? "MM" : "II") + (exifHeader ? " Exif" : ""));
      ASSERT_EQ(webp.open, Ok);
      EXPECT_EQ(webp.info.profile.icc, icc);
      EXPECT_FALSE(webp.info.profile.greyPixels);
      EXPECT_EQ(webp.info.orientation, 6);
      EXPECT_FLOAT_EQ(webp.info.dpiX, 300);
      EXPECT_FLOAT_EQ(webp.info.dpiY, 300);
      // The TIFF structure from its byte-order mark, whatever came before it.
      const Bytes tiff(exif.begin() + (exifHeader ? 6 : 0), exif.end());
      EXPECT_EQ(webp.info.metadata.exif, tiff);
      EXPECT_EQ(webp.info.metadata.xmp, xmp);
      ASSERT_EQ(webp.decode, Ok);
      EXPECT_TRUE(Near(PixelAt(webp.image, 4, 4), kRed, 24));
    }
  }
}

TEST(WebpDecoder, BlocksBeyondTheirLimitsAreLeftBehind) {
  const Bytes icc((8u << 20) + 1, 0x5A);
  Bytes xmp((1u << 20) + 1, 'x');
  const Bytes file = WithChunks(EncodeWebp(Halves(32, 24), WebpKind::kLossless),
                                {icc, Bytes{'j', 'u', 'n', 'k'}, xmp});
  TempDir dir;
  Loaded webp = LoadBytes(dir, file, "big.webp");
  ASSERT_EQ(webp.open, Ok);
  EXPECT_TRUE(webp.info.profile.icc.empty());
  EXPECT_TRUE(webp.info.metadata.xmp.empty());
  EXPECT_TRUE(webp.info.metadata.exif.empty());  // no byte-order mark: no TIFF structure
  EXPECT_EQ(webp.info.orientation, 1);
  EXPECT_EQ(webp.decode, Ok);
}

// Every request is met with no less than it asks, shrunk by libwebp where that is smaller.
TEST(WebpDecoder, ShrinksWhileDecodingButNeverBelowTheRequest) {
  struct Request {
    std::uint32_t minWidth, minHeight, width, height;
  };
  const Request requests[] = {{100, 75, 100, 75},  {100, 10, 100, 75}, {10, 75, 100, 75},
                              {0, 0, 1, 1},        {399, 1, 399, 300}, {400, 300, 400, 300},
                              {900, 900, 400, 300}};
  for (WebpKind kind : {WebpKind::kLossy, WebpKind::kLossless}) {
    TempDir dir;
    const std::string path = dir.Write("big.webp", EncodeWebp(Thirds(400, 300), kind));
    std::unique_ptr<gdiplus::Decoder> decoder;
    ASSERT_EQ(gdiplus::OpenDecoder(path, decoder), Ok);
    for (const Request& r : requests) {
      SCOPED_TRACE(std::to_string(r.minWidth) + " x " + std::to_string(r.minHeight));
      gdiplus::RgbImage image;
      ASSERT_EQ(test_support::DecodeWhole(*decoder, image, r.minWidth, r.minHeight), Ok);
      EXPECT_EQ(image.width, r.width);
      EXPECT_EQ(image.height, r.height);
      if (image.width < 30) continue;
      EXPECT_TRUE(Near(PixelAt(image, image.width / 6, image.height / 2), kRed, 24));
      EXPECT_TRUE(Near(PixelAt(image, image.width / 2, image.height / 2), kHalfGreenOverWhite, 24));
      EXPECT_TRUE(Near(PixelAt(image, image.width * 5 / 6, image.height / 2), kWhite, 0));
    }
  }
}

// ---- damaged files ----

// Noisy colours, so that the bitstream is long enough to cut anywhere; alpha, if any, a ramp
// across, so that its chunk stays short and a cut lands in the colours.
WebpPicture Noise(std::uint32_t width, std::uint32_t height, bool alpha) {
  std::mt19937 random(7);
  return PictureOf(width, height, [&](std::uint32_t x, std::uint32_t) {
    const auto r = random();
    return Rgba{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(r >> 8),
                static_cast<std::uint8_t>(r >> 16),
                static_cast<std::uint8_t>(alpha ? 255 - x : 255)};
  });
}

Bytes Cut(Bytes bytes, std::size_t keep) {
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

void PutLe(Bytes& b, std::size_t at, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

enum class Rows { kNone, kTopOnly, kAll };

struct DamagedCase {
  const char* name;
  std::function<Bytes()> make;
  Status open;
  Status decode;
  Rows rows;  // of the picture's rows, what matches the whole file's decode
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

Bytes Lossy() { return EncodeWebp(Noise(128, 128, false), WebpKind::kLossy, 80); }
Bytes Lossless() { return EncodeWebp(Noise(128, 128, false), WebpKind::kLossless); }
Bytes LossyAlpha() { return EncodeWebp(Noise(128, 128, true), WebpKind::kLossy, 80); }

// A simple lossy file whose frame header claims 16383 x 16383, then a few bytes.
Bytes ClaimingLossy16383() {
  Bytes b = Cut(Lossy(), 48);
  PutLe(b, 26, 16383, 2);
  PutLe(b, 28, 16383, 2);
  return b;
}

// The same for lossless: 14 bits each of width - 1 and height - 1 after the 0x2F signature.
Bytes ClaimingLossless16383() {
  Bytes b = Cut(Lossless(), 48);
  PutLe(b, 21, 16382 | 16382u << 14 | (b[24] & 0xF0u) << 24, 4);
  return b;
}

const DamagedCase kDamaged[] = {
    {"lossy_cut_at_half",
     [] {
       const Bytes b = Lossy();
       return Cut(b, b.size() / 2);
     },
     Ok, Ok, Rows::kTopOnly},
    {"lossless_cut_at_half",
     [] {
       const Bytes b = Lossless();
       return Cut(b, b.size() / 2);
     },
     Ok, Ok, Rows::kTopOnly},
    {"lossy_alpha_cut_at_half",
     [] {
       const Bytes b = LossyAlpha();
       return Cut(b, b.size() / 2);
     },
     Ok, Ok, Rows::kTopOnly},
    {"lossy_last_bytes_missing",
     [] {
       const Bytes b = Lossy();
       return Cut(b, b.size() - 16);
     },
     Ok, Ok, Rows::kTopOnly},
    {"lossless_last_bytes_missing",
     [] {
       const Bytes b = Lossless();
       return Cut(b, b.size() - 16);
     },
     Ok, Ok, Rows::kTopOnly},
    // A RIFF size past the end, or short of it, changes nothing when the chunks are whole.
    {"riff_size_lying",
     [] {
       Bytes b = Lossy();
       PutLe(b, 4, 0xFFFFFFF0u, 4);
       return b;
     },
     Ok, Ok, Rows::kAll},
    {"lossy_header_claims_16383_square", ClaimingLossy16383, Ok, GenericError, Rows::kNone},
    {"lossless_header_claims_16383_square", ClaimingLossless16383, Ok, GenericError, Rows::kNone},
    {"riff_header_only", [] { return Cut(Lossy(), 12); }, UnknownImageFormat, Ok, Rows::kNone},
    {"bitstream_header_cut", [] { return Cut(Lossy(), 24); }, UnknownImageFormat, Ok, Rows::kNone},
    {"canvas_other_than_the_bitstream",
     [] {
       Bytes b = WithChunks(Lossy(), {{}, {}, Bytes{'<', 'x', '/', '>'}});
       PutLe(b, 24, 63, 3);  // VP8X canvas width - 1: 64 for a 128-wide bitstream
       return b;
     },
     UnknownImageFormat, Ok, Rows::kNone},
    {"canvas_beyond_the_limits",
     [] {
       Bytes b = WithChunks(Lossy(), {{}, {}, Bytes{'<', 'x', '/', '>'}});
       PutLe(b, 24, 0xFFFFFF, 3);
       PutLe(b, 27, 0xFFFFFF, 3);
       return b;
     },
     OutOfMemory, Ok, Rows::kNone},
    {"first_frame_outside_the_canvas",
     [] {
       Bytes b = FirstFrameAnimation(WebpKind::kLossless);
       // The first ANMF's x / 2, after RIFF, VP8X and ANIM (6 bytes) and its own header.
       PutLe(b, 12 + 18 + 14 + 8, 100, 3);
       return b;
     },
     UnknownImageFormat, Ok, Rows::kNone},
};

class WebpDamagedTest : public ::testing::TestWithParam<DamagedCase> {};

// As the drawing would for a small copy: no more than the 128 x 128 of the real pictures here,
// so that a header claiming 16383 x 16383 costs the test no full-size image of its own.
Loaded LoadSmall(const TempDir& dir, const Bytes& bytes, const std::string& name) {
  Loaded loaded;
  std::unique_ptr<gdiplus::Decoder> decoder;
  loaded.open = gdiplus::OpenDecoder(dir.Write(name, bytes), decoder);
  if (loaded.open != Ok) return loaded;
  loaded.info = decoder->info();
  loaded.decode = test_support::DecodeWhole(*decoder, loaded.image, 128, 128);
  return loaded;
}

TEST_P(WebpDamagedTest, KeepsWhatTheCodecGives) {
  const DamagedCase& c = GetParam();
  TempDir dir;
  const Bytes damaged = c.make();
  Loaded webp = LoadSmall(dir, damaged, "damaged.webp");
  ASSERT_EQ(webp.open, c.open);
  if (c.open != Ok) return;
  ASSERT_EQ(webp.decode, c.decode);
  if (c.decode != Ok) return;
  // The whole file it was cut from (any file of 128 x 128 here), decoded.
  Bytes whole = std::string(c.name).find("alpha") != std::string::npos      ? LossyAlpha()
                : std::string(c.name).find("lossless") != std::string::npos ? Lossless()
                                                                            : Lossy();
  Loaded reference = LoadSmall(dir, whole, "whole.webp");
  ASSERT_EQ(reference.decode, Ok);
  ASSERT_EQ(webp.image.width, reference.image.width);
  ASSERT_EQ(webp.image.height, reference.image.height);
  const std::size_t rowBytes = std::size_t{webp.image.width} * 3;
  EXPECT_EQ(std::memcmp(webp.image.row(0), reference.image.row(0), rowBytes), 0);
  const std::uint32_t last = webp.image.height - 1;
  const bool lastMatches =
      std::memcmp(webp.image.row(last), reference.image.row(last), rowBytes) == 0;
  EXPECT_EQ(lastMatches, c.rows == Rows::kAll);
  if (c.rows == Rows::kTopOnly) {
    EXPECT_EQ(PixelAt(webp.image, 0, last), kWhite);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, WebpDamagedTest, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace decode_test
