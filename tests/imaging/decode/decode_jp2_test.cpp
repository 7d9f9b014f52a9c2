// JPEG 2000: JP2 containers and bare codestreams made by OpenJPEG's own opj_compress from
// pictures ImageMagick draws (lossless and lossy, tiled and untiled, 8 and 16 bits, grey, with
// alpha), checked against what opj_decompress makes of the same file; the shrink through the
// resolution factor; the colr box's profile and the res box's resolution; files cut short.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "platform/gdiplus/decode/decoder.h"
#include "tests/imaging/fixtures/decode_test_support.h"
#include "tests/support/convert.h"

namespace decode_test {
namespace {

using test_support::Convert;

// A picture with edges, gradients and flat areas: 8-bit RGB unless the arguments say else.
const char kPicture[] =
    "-size 96x64 gradient:red-blue \\( -size 96x64 gradient:yellow-green -rotate 90 -resize "
    "96x64! \\) -compose multiply -composite -fill white -draw 'circle 30,30 40,40' "
    "-fill black -draw 'rectangle 60,10 80,50'";

testing::AssertionResult RunTool(const std::string& command) {
  const int status = std::system((command + " >/dev/null 2>&1").c_str());
  if (status != 0) return testing::AssertionFailure() << command << " exited with " << status;
  return testing::AssertionSuccess();
}

struct Jp2Case {
  const char* name;
  std::string picture;  // ImageMagick's arguments for the source picture
  std::string source;   // the source file's name, which tells opj_compress its format
  std::string options;  // opj_compress's
  std::string file;     // the JPEG 2000 file's name: .jp2 container or .j2k codestream
  int tolerance;        // per channel, against opj_decompress's picture
  bool grey = false;
};

void PrintTo(const Jp2Case& c, std::ostream* os) { *os << c.name; }

class Jp2Decode : public testing::TestWithParam<Jp2Case> {};

// Our picture and opj_decompress's, pixel by pixel.
::testing::AssertionResult SameAsReference(const TempDir& dir, const std::string& file,
                                           const gdiplus::RgbImage& ours, int reduce,
                                           int tolerance) {
  const std::string decoded = dir / "reference.png";
  const std::string rgb = dir / "reference.rgb";
  if (auto ran = RunTool("opj_decompress -i '" + file + "' -o '" + decoded + "' -r " +
                         std::to_string(reduce));
      !ran) {
    return ran;
  }
  if (auto converted = Convert("'" + decoded +
                                   "' -background white -alpha remove -alpha off -depth 8 "
                                   "-type TrueColor",
                               "rgb:" + rgb);
      !converted) {
    return converted;
  }
  std::ifstream in(rgb, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const std::size_t rowBytes = std::size_t{ours.width} * 3;
  if (bytes.size() != rowBytes * ours.height) {
    return ::testing::AssertionFailure() << "the reference holds " << bytes.size()
                                         << " bytes, ours " << ours.width << "x" << ours.height;
  }
  int worst = 0;
  for (std::uint32_t y = 0; y < ours.height; ++y) {
    for (std::size_t i = 0; i < rowBytes; ++i) {
      const int d =
          std::abs(int{ours.row(y)[i]} - int{static_cast<std::uint8_t>(bytes[y * rowBytes + i])});
      worst = std::max(worst, d);
    }
  }
  if (worst > tolerance) {
    return ::testing::AssertionFailure() << "a channel is off by " << worst;
  }
  return ::testing::AssertionSuccess();
}

TEST_P(Jp2Decode, MatchesOpenJpegsOwnPicture) {
  const Jp2Case& c = GetParam();
  TempDir dir;
  const std::string source = dir / c.source;
  const std::string file = dir / c.file;
  ASSERT_TRUE(Convert(c.picture, source));
  ASSERT_TRUE(RunTool("opj_compress -i '" + source + "' -o '" + file + "' " + c.options));

  std::unique_ptr<gdiplus::Decoder> decoder;
  ASSERT_EQ(gdiplus::OpenDecoder(file, decoder), Ok);
  EXPECT_EQ(decoder->info().width, 96u);
  EXPECT_EQ(decoder->info().height, 64u);
  EXPECT_EQ(decoder->info().profile.greyPixels, c.grey);
  gdiplus::RgbImage full;
  ASSERT_EQ(test_support::DecodeWhole(*decoder, full, 96, 64), Ok);
  EXPECT_TRUE(SameAsReference(dir, file, full, 0, c.tolerance));

  // Asked for at most a quarter of each side: two halvings, the picture OpenJPEG gives at
  // that resolution.
  gdiplus::RgbImage reduced;
  ASSERT_EQ(test_support::DecodeWhole(*decoder, reduced, 24, 16), Ok);
  EXPECT_EQ(reduced.width, 24u);
  EXPECT_EQ(reduced.height, 16u);
  EXPECT_TRUE(SameAsReference(dir, file, reduced, 2, c.tolerance));
  // One more than a quarter: only one halving still covers it.
  ASSERT_EQ(test_support::DecodeWhole(*decoder, reduced, 25, 16), Ok);
  EXPECT_EQ(reduced.width, 48u);
}

// A row of tiles at a time (rows of 200 and of 600), each at full size and halved.
TEST(Jp2Bands, StripsAndTileRowsMakeThePictureOpenJpegMakes) {
  TempDir dir;
  const std::string source = dir / "tall.ppm";
  ASSERT_TRUE(
      Convert("-size 40x700 gradient:red-blue -fill white -draw 'circle 20,350 30,360' "
              "-depth 8",
              source));
  for (const std::string options : {"", "-r 20", "-t 40,200", "-t 32,600 -r 8 -n 4"}) {
    SCOPED_TRACE(options);
    const std::string file = dir / "tall.jp2";
    ASSERT_TRUE(RunTool("opj_compress -i '" + source + "' -o '" + file + "' " + options));
    std::unique_ptr<gdiplus::Decoder> decoder;
    ASSERT_EQ(gdiplus::OpenDecoder(file, decoder), Ok);
    gdiplus::RgbImage image;
    ASSERT_EQ(test_support::DecodeWhole(*decoder, image, 40, 700), Ok);
    EXPECT_TRUE(SameAsReference(dir, file, image, 0, 0));
    ASSERT_EQ(test_support::DecodeWhole(*decoder, image, 20, 350), Ok);
    EXPECT_TRUE(SameAsReference(dir, file, image, 1, 0));
  }
}

// An untiled picture whose samples pass kMaxJp2BandBytes at full size: strips of one decoder.
TEST(Jp2Bands, LargeUntiledPictureInStrips) {
  TempDir dir;
  const std::string source = dir / "wide.ppm";
  ASSERT_TRUE(
      Convert("-size 6000x1800 gradient:red-blue -fill white -draw 'circle 3000,900 "
              "3100,1500' -depth 8",
              source));
  const std::string file = dir / "wide.jp2";
  ASSERT_TRUE(RunTool("opj_compress -i '" + source + "' -o '" + file + "' -r 50"));
  std::unique_ptr<gdiplus::Decoder> decoder;
  ASSERT_EQ(gdiplus::OpenDecoder(file, decoder), Ok);
  gdiplus::RgbImage image;
  ASSERT_EQ(test_support::DecodeWhole(*decoder, image, 6000, 1800), Ok);
  EXPECT_TRUE(SameAsReference(dir, file, image, 0, 0));
}

std::uint32_t U32At(const Bytes& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
         std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void Put32(Bytes& b, std::uint32_t v) {
  Append(b, {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
             static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// A 16 x 16 JP2 as opj_compress makes it.
Bytes PlainJp2(const TempDir& dir) {
  const std::string source = dir / "in.ppm";
  const std::string plain = dir / "plain.jp2";
  EXPECT_TRUE(Convert("-size 16x16 gradient:red-blue -depth 8", source));
  EXPECT_TRUE(RunTool("opj_compress -i '" + source + "' -o '" + plain + "' -n 3"));
  std::ifstream in(plain, std::ios::binary);
  return Bytes{std::istreambuf_iterator<char>(in), {}};
}

// `jp2` with each box inside its header box (ihdr, colr, ...) replaced by what `rewrite` makes
// of it, and `extra` boxes after them.
Bytes RewriteHeader(const Bytes& jp2, const std::function<Bytes(const Bytes& box)>& rewrite,
                    const Bytes& extra = {}) {
  std::size_t at = 0;
  while (at + 8 <= jp2.size() && std::memcmp(&jp2[at + 4], "jp2h", 4) != 0) at += U32At(jp2, at);
  if (at + 8 >= jp2.size()) return {};
  const std::size_t headerEnd = at + U32At(jp2, at);
  Bytes inside;
  for (std::size_t box = at + 8; box < headerEnd; box += U32At(jp2, box)) {
    const Bytes rewritten =
        rewrite(Bytes(jp2.begin() + static_cast<std::ptrdiff_t>(box),
                      jp2.begin() + static_cast<std::ptrdiff_t>(box + U32At(jp2, box))));
    inside.insert(inside.end(), rewritten.begin(), rewritten.end());
  }
  inside.insert(inside.end(), extra.begin(), extra.end());
  Bytes out(jp2.begin(), jp2.begin() + static_cast<std::ptrdiff_t>(at));
  Put32(out, static_cast<std::uint32_t>(8 + inside.size()));
  Append(out, {'j', 'p', '2', 'h'});
  out.insert(out.end(), inside.begin(), inside.end());
  out.insert(out.end(), jp2.begin() + static_cast<std::ptrdiff_t>(headerEnd), jp2.end());
  return out;
}

// A JP2's colr box rewritten to carry an ICC profile (method 2) instead of an enumerated space:
// the profile is handed on as it is, for the copy.
TEST(Jp2Colour, TheColrProfileIsHandedOn) {
  TempDir dir;
  const Bytes jp2 = PlainJp2(dir);
  std::ifstream profileIn("/usr/share/color/icc/ghostscript/a98.icc", std::ios::binary);
  const Bytes icc{std::istreambuf_iterator<char>(profileIn), {}};
  ASSERT_GT(icc.size(), 128u) << "libgs-common's a98.icc";

  const Bytes withProfile = RewriteHeader(jp2, [&](const Bytes& box) {
    if (std::memcmp(&box[4], "colr", 4) != 0) return box;
    Bytes colr;
    Put32(colr, static_cast<std::uint32_t>(8 + 3 + icc.size()));
    Append(colr, {'c', 'o', 'l', 'r', 2, 0, 0});
    colr.insert(colr.end(), icc.begin(), icc.end());
    return colr;
  });
  ASSERT_FALSE(withProfile.empty());

  const Loaded loaded = LoadBytes(dir, withProfile, "profile.jp2");
  ASSERT_EQ(loaded.open, Ok);
  EXPECT_EQ(loaded.decode, Ok);
  EXPECT_EQ(loaded.info.profile.icc, icc);
  EXPECT_FALSE(loaded.info.profile.greyPixels);
  const Loaded without = LoadBytes(dir, jp2, "plain.jp2");
  ASSERT_EQ(without.open, Ok);
  EXPECT_TRUE(without.info.profile.icc.empty());
  EXPECT_EQ(loaded.image.pixels, without.image.pixels);
}

// A resolution box (resc or resd): VR_N, VR_D, HR_N, HR_D, VR_E, HR_E.
Bytes ResolutionBox(const char* type, std::uint16_t vn, std::uint16_t vd, std::uint16_t hn,
                    std::uint16_t hd, std::int8_t ve, std::int8_t he) {
  Bytes box;
  Put32(box, 18);
  Append(box, {static_cast<std::uint8_t>(type[0]), static_cast<std::uint8_t>(type[1]),
               static_cast<std::uint8_t>(type[2]), static_cast<std::uint8_t>(type[3])});
  for (const std::uint16_t v : {vn, vd, hn, hd}) {
    Append(box, {static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  }
  Append(box, {static_cast<std::uint8_t>(ve), static_cast<std::uint8_t>(he)});
  return box;
}

// The header's res box gives the resolution, in grid points per metre: the capture
// resolution before the display one, either axis on its own. A file without one, or with
// one that cannot be meant, has the customary 96 dpi.
TEST(Jp2Resolution, IsReadFromTheResBox) {
  struct Case {
    const char* name;
    std::vector<Bytes> boxes;  // inside `res `; none: no res box at all
    float dpiX;
    float dpiY;
  };
  const Bytes capture300By600 = ResolutionBox("resc", 11811, 1, 23622, 1, 0, 0);
  const Bytes display72 = ResolutionBox("resd", 28346, 10, 28346, 10, 0, 0);
  const Case cases[] = {
      {"no res box", {}, 96.0f, 96.0f},
      {"capture, 600 across and 300 down", {capture300By600}, 600.0f, 300.0f},
      {"display only", {display72}, 72.0f, 72.0f},
      {"display, then capture", {display72, capture300By600}, 600.0f, 300.0f},
      {"exponents", {ResolutionBox("resc", 11811, 1000, 11811, 10, 3, 1)}, 300.0f, 300.0f},
      {"zero denominator, then display",
       {ResolutionBox("resc", 11811, 0, 11811, 1, 0, 0), display72},
       72.0f,
       72.0f},
      {"zero numerator only", {ResolutionBox("resc", 0, 1, 11811, 1, 0, 0)}, 96.0f, 96.0f},
  };
  TempDir dir;
  const Bytes jp2 = PlainJp2(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes res;
    if (!c.boxes.empty()) {
      std::size_t length = 8;
      for (const Bytes& box : c.boxes) length += box.size();
      Put32(res, static_cast<std::uint32_t>(length));
      Append(res, {'r', 'e', 's', ' '});
      for (const Bytes& box : c.boxes) res.insert(res.end(), box.begin(), box.end());
    }
    const Loaded loaded = LoadBytes(dir,
                                    RewriteHeader(
                                        jp2, [](const Bytes& box) { return box; }, res),
                                    "res.jp2");
    ASSERT_EQ(loaded.open, Ok);
    EXPECT_NEAR(loaded.info.dpiX, c.dpiX, 0.01);
    EXPECT_NEAR(loaded.info.dpiY, c.dpiY, 0.01);
  }
}

const std::string kRgb8 = std::string(kPicture) + " -depth 8";
const std::string kRgb16 = std::string(kPicture) + " -depth 16";
const std::string kGrey8 = std::string(kPicture) + " -colorspace Gray -depth 8";
const std::string kGrey16 = std::string(kPicture) + " -colorspace Gray -depth 16";
const std::string kRgba8 = std::string(kPicture) +
                           " \\( +clone -alpha extract -fx 'i/w' \\) -alpha off "
                           "-compose copy_opacity -composite -depth 8";

INSTANTIATE_TEST_SUITE_P(
    Files, Jp2Decode,
    testing::Values(Jp2Case{"lossless_untiled_jp2", kRgb8, "in.ppm", "", "out.jp2", 0},
                    Jp2Case{"lossless_tiled_j2k", kRgb8, "in.ppm", "-t 32,32", "out.j2k", 0},
                    Jp2Case{"lossy_untiled_jp2", kRgb8, "in.ppm", "-r 20", "out.jp2", 0},
                    Jp2Case{"lossy_tiled_jp2", kRgb8, "in.ppm", "-r 10 -t 48,32", "out.jp2", 0},
                    Jp2Case{"lossless_16bit_jp2", kRgb16, "in.ppm", "", "out.jp2", 1},
                    Jp2Case{"lossy_16bit_j2k", kRgb16, "in.ppm", "-r 30 -t 32,32", "out.j2k", 1},
                    Jp2Case{"grey_jp2", kGrey8, "in.pgm", "", "out.jp2", 0, true},
                    Jp2Case{"grey_16bit_tiled_jp2", kGrey16, "in.pgm", "-t 32,32", "out.jp2", 1,
                            true},
                    Jp2Case{"rgba_jp2", kRgba8, "in.png", "", "out.jp2", 1}),
    [](const testing::TestParamInfo<Jp2Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace decode_test
