// Real files through the whole single-file path: plan, load, size, draw, save. Sources are
// made by ImageMagick (another producer than ours) or, where a tag matters, by the codec
// libraries; outputs are checked by their signature and decoded back.
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imaging/image_resize.h"
#include "imaging/imaging_library.h"
#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/draw/turn.h"
#include "platform/gdiplus/gdiplus.h"
#include "resize/output_plan.h"
#include "tests/support/convert.h"
#include "tests/support/numbered_name.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/status_print.h"
#include "tests/support/whole_image_decode.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, so FormatOf calls it "unknown" and
// comparisons against its bytes simply fail.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes are on disk before the next call reads them.
void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The format a file holds, by its first bytes.
std::string FormatOf(const fs::path& path) {
  // substr from 0 accepts a file shorter than eight bytes, even an empty one, and returns what
  // there is.
  const std::string head = ReadAll(path).substr(0, 8);
  // rfind limited to position 0 can match only at the start, which makes it a prefix test.
  if (head.rfind("\xFF\xD8\xFF", 0) == 0) return "jpeg";
  if (head.rfind("\x89PNG\r\n\x1A\n", 0) == 0) return "png";
  if (head.rfind("GIF8", 0) == 0) return "gif";
  if (head.rfind("II*", 0) == 0 || head.rfind("MM\0*", 0) == 0) return "tiff";
  if (head.rfind("BM", 0) == 0) return "bmp";
  return "unknown";
}

// Only the image is turned upright. info keeps the decoder's values from before the turn, so the
// tests take sizes from image and only the resolution from info.
struct Decoded {
  gdiplus::ImageInfo info;
  gdiplus::RgbImage image;  // upright
  // A pixel; outside the picture (a decode that failed leaves it empty) a failure instead.
  std::array<int, 3> At(std::uint32_t x, std::uint32_t y) const {
    if (x >= image.width || y >= image.height) {
      ADD_FAILURE() << "pixel " << x << "," << y << " is outside the " << image.width << " x "
                    << image.height << " picture";
      // The recorded failure is what fails the test; -1 on its own would pass Near against 0 at a
      // tolerance of 1 or more.
      return {-1, -1, -1};
    }
    const std::uint8_t* p = image.row(y) + x * 3;
    return {p[0], p[1], p[2]};
  }
};

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. If no decoder
// opens, the picture stays empty and later calls to At report it.
Decoded DecodeFile(const fs::path& path) {
  Decoded d;
  std::unique_ptr<gdiplus::Decoder> decoder;
  EXPECT_EQ(gdiplus::OpenDecoder(path.string(), decoder), Ok) << path;
  if (!decoder) return d;
  d.info = decoder->info();
  EXPECT_EQ(test_support::DecodeWhole(*decoder, d.image, d.info.width, d.info.height), Ok) << path;
  // Comes after the pixels are decoded, since DecodeWhole is given the width and height that info
  // holds before the turn.
  gdiplus::ApplyOrientation(d.image, d.info.orientation);
  return d;
}

// Compares channel by channel with the limit included: 128 with tolerance 2 accepts 126 to 130,
// and tolerance 0 asks for an exact match.
bool Near(std::array<int, 3> got, std::array<int, 3> want, int tolerance) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(got[i] - want[i]) > tolerance) return false;
  }
  return true;
}

// A JPEG written with libjpeg: w x h at 300 x 150 dpi, four flat quadrants, an EXIF orientation
// tag if given.
void WriteQuadrantJpeg(const fs::path& path, int w, int h, int orientation,
                       const std::array<std::array<int, 3>, 4>& quadrants) {
  FILE* file = std::fopen(path.c_str(), "wb");
  // This leaves only the helper, not the calling test, which goes on to a source that was never
  // written.
  ASSERT_NE(file, nullptr);
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The error manager must be in place before jpeg_create_compress, which already reports through
  // it. The standard one ends the process on a fatal error.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  jpeg_stdio_dest(&cinfo, file);
  cinfo.image_width = w;
  cinfo.image_height = h;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs in_color_space to be set already, and resets quality and density, so both are set after
  // it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 100, TRUE);
  cinfo.density_unit = 1;  // dots per inch
  cinfo.X_density = 300;
  cinfo.Y_density = 150;
  jpeg_start_compress(&cinfo, TRUE);
  // 0 writes no tag. Otherwise the block has 32 bytes: 6 of identifier, 8 of TIFF header whose
  // offset 8 points just past itself, 2 of entry count, a 12-byte entry (tag 0x0112, type 3 for a
  // short, count 1, the value) and 4 zero bytes that end the list of IFDs.
  if (orientation != 0) {
    // "Exif\0\0", a little-endian TIFF header, one IFD with the Orientation entry.
    const unsigned char exif[] = {'E', 'x',  'i',  'f', 0,
                                  0,   'I',  'I',  42,  0,
                                  8,   0,    0,    0,   1,
                                  0,   0x12, 0x01, 3,   0,
                                  1,   0,    0,    0,   static_cast<unsigned char>(orientation),
                                  0,   0,    0,    0,   0,
                                  0,   0};
    // libjpeg takes extra markers only between jpeg_start_compress and the first scanline.
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, sizeof exif);
  }
  std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * 3);
  // jpeg_write_scanlines advances next_scanline, so the loop has no increment of its own.
  while (cinfo.next_scanline < cinfo.image_height) {
    const int y = static_cast<int>(cinfo.next_scanline);
    for (int x = 0; x < w; ++x) {
      // The order is top left, top right, bottom left, bottom right. In a 32 x 64 picture, pixel
      // (20, 40) gives 2 + 1 = 3, the bottom right.
      const auto& c = quadrants[(y >= h / 2 ? 2 : 0) + (x >= w / 2 ? 1 : 0)];
      for (int i = 0; i < 3; ++i) row[x * 3 + i] = static_cast<JSAMPLE>(c[i]);
    }
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  // Writes out the last buffered data, so it must come before fclose.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::fclose(file);
}

// Imaging is started once per suite, while each test gets a fixture object and scratch folder of
// its own. ResizeEachFormatTest inherits the suite functions, so it starts and shuts down imaging
// again for its own suite and reuses token_.
class ResizeImageFileTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    GdiplusStartupInput input{};
    ASSERT_TRUE(StartImaging(input, token_));
  }
  static void TearDownTestSuite() { ShutdownImaging(true, token_); }

  // A failed conversion is recorded but the path is still returned, so the test runs on with a
  // source that may not exist.
  fs::path Make(const std::string& name, const std::string& imagemagickArgs) {
    const fs::path path = dir_ / name;
    EXPECT_TRUE(test_support::Convert(imagemagickArgs, path));
    return path;
  }

  // Returns the planned path whether or not a file was written; callers judge the outcome by what
  // is on disk.
  fs::path Resize(const fs::path& source, ResizeSettings settings) {
    const OutputPlan plan = PlanOutput(source.string());
    ResizeImageFile(plan, settings);
    return plan.outputPath;
  }

  // Everything in the folder: a failed save must leave no temporary file behind.
  std::vector<std::string> Listing() const { return scratch_.Names(); }

  static inline ULONG_PTR token_ = 0;
  test_support::ScratchFolder scratch_;
  // Initialised from scratch_, so it must stay declared after it.
  const fs::path dir_ = scratch_.path();
};

// outputFormat is one of the words FormatOf returns. recordsResolution turns off the resolution
// check for a format that cannot store one.
struct FormatCase {
  const char* sourceName;
  const char* outputName;
  const char* outputFormat;
  bool recordsResolution;
};

class ResizeEachFormatTest : public ResizeImageFileTest,
                             public testing::WithParamInterface<FormatCase> {};

TEST_P(ResizeEachFormatTest, WritesTheTargetSizeFormatAndResolution) {
  const FormatCase& c = GetParam();
  const fs::path source = Make(c.sourceName,
                               "-size 1024x768 gradient:red-blue -units PixelsPerInch "
                               "-density 300x150");
  const std::string before = ReadAll(source);

  // The last value 1 keeps the ratio: 1024 x 768 is landscape, so the width governs and the height
  // is 768 * 800 / 1024 = 600.
  const fs::path output = Resize(source, {800, 800, 1});

  EXPECT_EQ(output.filename(), c.outputName);
  ASSERT_TRUE(fs::exists(output));
  EXPECT_EQ(FormatOf(output), c.outputFormat);
  const Decoded d = DecodeFile(output);
  EXPECT_EQ(d.image.width, 800u);
  EXPECT_EQ(d.image.height, 600u);
  if (c.recordsResolution) {
    EXPECT_NEAR(d.info.dpiX, 300.0, 0.5);
    EXPECT_NEAR(d.info.dpiY, 150.0, 0.5);
  }
  // Red at the top, blue at the bottom, as the source.
  EXPECT_TRUE(Near(d.At(400, 2), {255, 0, 0}, 40));
  // Three rows from the end the gradient is only about one level off pure blue; the tolerance
  // leaves room for JPEG loss and the GIF palette.
  EXPECT_TRUE(Near(d.At(400, 597), {0, 0, 255}, 40));
  EXPECT_EQ(ReadAll(source), before) << "the source is never touched";
}

// The output keeps the extension's spelling and case, and only the last extension is split off:
// icon.ico.png becomes icon.ico_resized.png.
INSTANTIATE_TEST_SUITE_P(
    Formats, ResizeEachFormatTest,
    testing::Values(FormatCase{"photo.jpg", "photo_resized.jpg", "jpeg", true},
                    FormatCase{"photo.JPEG", "photo_resized.JPEG", "jpeg", true},
                    FormatCase{"logo.png", "logo_resized.png", "png", true},
                    FormatCase{"scan.tif", "scan_resized.tif", "tiff", true},
                    FormatCase{"scan.TIFF", "scan_resized.TIFF", "tiff", true},
                    FormatCase{"old.bmp", "old_resized.bmp", "bmp", true},
                    // GIF records no resolution; what it is read back as is not checked.
                    FormatCase{"anim.gif", "anim_resized.gif", "gif", false},
                    FormatCase{"icon.ico.png", "icon.ico_resized.png", "png", true}));

TEST_F(ResizeImageFileTest, FormatFollowsTheNameNotTheContent) {
  // A GIF named .png is written as PNG; a PNG named .ico is written as JPEG.
  const fs::path gifNamedPng = Make("fake.gif", "-size 64x48 xc:green");
  // Renamed afterwards because ImageMagick picks its encoder by the extension; asking for fake.png
  // directly would give a real PNG.
  fs::rename(gifNamedPng, dir_ / "fake.png");
  EXPECT_EQ(FormatOf(Resize(dir_ / "fake.png", {32, 32, 1})), "png");

  const fs::path pngNamedIco = Make("icon.png", "-size 64x48 xc:green");
  fs::rename(pngNamedIco, dir_ / "icon.ico");
  const fs::path output = Resize(dir_ / "icon.ico", {32, 32, 1});
  EXPECT_EQ(output.filename(), "icon_resized.ico");
  EXPECT_EQ(FormatOf(output), "jpeg");
  EXPECT_EQ(DecodeFile(output).image.width, 32u);
}

TEST_F(ResizeImageFileTest, EnlargesAndStretches) {
  const fs::path source = Make("small.png", "-size 100x100 xc:orange");
  Decoded d = DecodeFile(Resize(source, {800, 800, 1}));
  EXPECT_EQ(d.image.width, 800u);
  EXPECT_EQ(d.image.height, 800u);

  // With 0 as the last value the ratio is dropped and both sides are taken as given, so a square
  // becomes 300 x 20.
  d = DecodeFile(Resize(source, {300, 20, 0}));
  EXPECT_EQ(d.image.width, 300u);
  EXPECT_EQ(d.image.height, 20u);
}

TEST_F(ResizeImageFileTest, TransparencyComesOutWhite) {
  const fs::path source =
      Make("half.png", "-size 64x32 xc:none -fill black -draw 'rectangle 32,0 63,31'");
  // The size is unchanged and PNG is lossless, so the colours can be checked with tolerance 0.
  const Decoded d = DecodeFile(Resize(source, {64, 32, 0}));
  EXPECT_TRUE(Near(d.At(8, 16), {255, 255, 255}, 0));
  EXPECT_TRUE(Near(d.At(56, 16), {0, 0, 0}, 0));
  // Half transparent black is mid grey over white.
  const fs::path halfAlpha = Make("grey.png", "-size 16x16 xc:'rgba(0,0,0,0.5)'");
  EXPECT_TRUE(Near(DecodeFile(Resize(halfAlpha, {16, 16, 0})).At(8, 8), {128, 128, 128}, 2));
}

TEST_F(ResizeImageFileTest, AnimatedGifAndMultiPageTiffGiveTheirFirstFrame) {
  // Each frame has its own colour, so a red result shows that the first one was used, not a later
  // one or a mix.
  for (const char* name : {"anim.gif", "pages.tif"}) {
    const fs::path source = Make(name, "-size 32x32 xc:red xc:blue xc:lime");
    const Decoded d = DecodeFile(Resize(source, {64, 64, 1}));
    EXPECT_EQ(d.image.width, 64u) << name;
    EXPECT_TRUE(Near(d.At(32, 32), {255, 0, 0}, 8)) << name;
  }
}

TEST_F(ResizeImageFileTest, ExifOrientationIsAppliedForAllEight) {
  // The upright picture: 32 wide, 64 tall, quadrants red, green / blue, white. For each
  // orientation the stored pixels are laid out so that turning them upright gives it.
  constexpr int kUw = 32, kUh = 64;
  const std::array<std::array<int, 3>, 4> upright = {
      {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}}};
  for (int o = 1; o <= 8; ++o) {
    // Orientations 5 to 8 exchange the axes, so their stored picture is 64 x 32 and the others' is
    // 32 x 64.
    const bool swaps = o >= 5;
    const int sw = swaps ? kUh : kUw, sh = swaps ? kUw : kUh;
    // Where each stored quadrant's pixels end up when shown upright.
    const auto storedQuadrant = [&](int sq) {
      // One corner pixel stands for its whole quadrant, since turns and mirrorings carry quadrants
      // onto quadrants. For orientation 6 and sq 0, (sx, sy) is (0, 0), which maps to ux = 31, uy
      // = 0: upright quadrant 1, so the stored top left is green.
      const int sx = (sq % 2) ? sw - 1 : 0, sy = (sq / 2) ? sh - 1 : 0;
      int ux = 0, uy = 0;
      switch (o) {
        case 1:
          ux = sx, uy = sy;
          break;
        case 2:
          ux = sw - 1 - sx, uy = sy;
          break;
        case 3:
          ux = sw - 1 - sx, uy = sh - 1 - sy;
          break;
        case 4:
          ux = sx, uy = sh - 1 - sy;
          break;
        case 5:
          ux = sy, uy = sx;
          break;
        case 6:
          ux = sh - 1 - sy, uy = sx;
          break;
        case 7:
          ux = sh - 1 - sy, uy = sw - 1 - sx;
          break;
        case 8:
          ux = sy, uy = sw - 1 - sx;
          break;
      }
      return upright[(uy >= kUh / 2 ? 2 : 0) + (ux >= kUw / 2 ? 1 : 0)];
    };
    const std::array<std::array<int, 3>, 4> stored = {storedQuadrant(0), storedQuadrant(1),
                                                      storedQuadrant(2), storedQuadrant(3)};
    const fs::path source = dir_ / test_support::NumberedName("o", o, ".jpg");
    WriteQuadrantJpeg(source, sw, sh, o, stored);

    // Asks for exactly the upright size, so no scaling blurs the quadrants; the samples below sit
    // at their centres and the tolerance covers two rounds of JPEG loss.
    const Decoded d = DecodeFile(Resize(source, {kUw, kUh, 0}));
    ASSERT_EQ(d.image.width, static_cast<std::uint32_t>(kUw)) << "orientation " << o;
    ASSERT_EQ(d.image.height, static_cast<std::uint32_t>(kUh)) << "orientation " << o;
    EXPECT_TRUE(Near(d.At(8, 16), upright[0], 24)) << "orientation " << o;
    EXPECT_TRUE(Near(d.At(24, 16), upright[1], 24)) << "orientation " << o;
    EXPECT_TRUE(Near(d.At(8, 48), upright[2], 24)) << "orientation " << o;
    EXPECT_TRUE(Near(d.At(24, 48), upright[3], 24)) << "orientation " << o;
    // The resolution turns with the axes: a quarter turn swaps the stored 300 x 150.
    EXPECT_NEAR(d.info.dpiX, o >= 5 ? 150 : 300, 0.5) << "orientation " << o;
    EXPECT_NEAR(d.info.dpiY, o >= 5 ? 300 : 150, 0.5) << "orientation " << o;

    // The upright size is what the ratio rule sees: 32 x 64 is portrait, height governs.
    const Decoded ratio = DecodeFile(Resize(source, {100, 128, 1}));
    EXPECT_EQ(ratio.image.width, 64u) << "orientation " << o;
    EXPECT_EQ(ratio.image.height, 128u) << "orientation " << o;
  }
}

TEST_F(ResizeImageFileTest, TiffOrientationTagIsApplied) {
  // Stored 40 x 20, tagged "rotate 90 clockwise to show": shown 20 wide, 40 tall.
  const fs::path source = Make("turned.tif", "-size 40x20 xc:red -orient RightTop");
  const Decoded d = DecodeFile(Resize(source, {20, 40, 0}));
  EXPECT_EQ(d.image.width, 20u);
  // The ratio shows whether the tag was used: 20 x 40 is portrait, so the height governs and the
  // width is 20 * 80 / 40 = 40. As a 40 x 20 landscape it would come out 800 wide.
  const Decoded ratio = DecodeFile(Resize(source, {800, 80, 1}));
  EXPECT_EQ(ratio.image.width, 40u);
  EXPECT_EQ(ratio.image.height, 80u);
}

TEST_F(ResizeImageFileTest, ExistingOutputIsReplaced) {
  const fs::path source = Make("again.png", "-size 40x40 xc:navy");
  // The old content is plain text, so finding a PNG signature afterwards proves that the file was
  // replaced.
  WriteAll(dir_ / "again_resized.png", "an earlier file");
  Resize(source, {20, 20, 1});
  EXPECT_EQ(FormatOf(dir_ / "again_resized.png"), "png");
  EXPECT_EQ(DecodeFile(dir_ / "again_resized.png").image.width, 20u);
}

TEST_F(ResizeImageFileTest, NothingIsWrittenForWhatCannotBeResized) {
  WriteAll(dir_ / "photo.jpg", "this is text, not a picture\n");
  Resize(dir_ / "photo.jpg", {800, 800, 1});

  const fs::path wide = Make("wide.png", "-size 1000x1 xc:red");  // 800 x 0
  // The width governs, and the height of 1 * 800 / 1000 = 0.8 comes to 0, which leaves nothing to
  // draw.
  Resize(wide, {800, 800, 1});
  const fs::path sq = Make("sq.png", "-size 10x10 xc:red");
  Resize(sq, {0, 800, 0});
  Resize(sq, {-5, 800, 0});
  Resize(sq, {800, -1, 0});
  Resize(sq, {100000, 100000, 0});  // beyond the bitmap limits
  Resize(dir_ / "missing.png", {800, 800, 1});
  fs::create_directory(dir_ / "folder.png");
  Resize(dir_ / "folder.png", {800, 800, 1});

  // A PNG whose header is fine but whose pixels are gone: no blank "resized" file.
  const std::string png = ReadAll(Make("cut.png", "-size 64x64 plasma:"));
  const std::size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // A PNG chunk starts with a 4-byte length ahead of its type name, so cutting at idat - 4 ends
  // the file on a chunk boundary, before any pixel data.
  WriteAll(dir_ / "cut.png", png.substr(0, idat - 4));
  Resize(dir_ / "cut.png", {32, 32, 1});

  // One check covers every call above: only the sources and the folder remain, with no _resized
  // file beside them.
  EXPECT_EQ(Listing(),
            (std::vector<std::string>{"cut.png", "folder.png", "photo.jpg", "sq.png", "wide.png"}));
}

TEST_F(ResizeImageFileTest, UnwritableOutputLeavesNothingAndKeepsTheOldFile) {
  const fs::path source = Make("keep.png", "-size 40x40 xc:navy");
  // An output into a folder that does not exist.
  OutputPlan plan = PlanOutput(source.string());
  // The old string is released before its pointer is overwritten, or it would leak.
  SysFreeString(plan.wideOutputPath);
  plan.wideOutputPath = WidenPath((dir_ / "no-such-folder" / "keep_resized.png").string());
  ResizeImageFile(plan, {20, 20, 1});
  EXPECT_EQ(Listing(), std::vector<std::string>{"keep.png"});

  // An output the encoder cannot hold: GIF sides end at 65535.
  const fs::path old = dir_ / "keep_resized.gif";
  WriteAll(old, "the earlier output");
  // keep.gif does not exist; planning for it gives a GIF output name, and the input is then
  // pointed at the real PNG.
  OutputPlan gif = PlanOutput((dir_ / "keep.gif").string());
  SysFreeString(gif.wideInputPath);
  gif.wideInputPath = WidenPath(source.string());
  // 70000 is past the GIF limit, while a height of 2 keeps the bitmap small, 420,000 bytes at
  // three per pixel, so that the encoder is what refuses it.
  ResizeImageFile(gif, {70000, 2, 0});
  EXPECT_EQ(ReadAll(old), "the earlier output");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"keep.png", "keep_resized.gif"}));
}

TEST_F(ResizeImageFileTest, NonUtf8FileNamesAreReadAndWritten) {
  // 0xE9 would need continuation bytes after it and 0xFF never occurs in UTF-8, so a conversion
  // that assumes UTF-8 could not carry this name.
  const std::string name = "caf\xE9 \xFF.png";  // Latin-1 bytes: not UTF-8
  const fs::path made = Make("plain.png", "-size 30x20 xc:teal");
  // The picture is made under a plain name first, which keeps the odd bytes out of the ImageMagick
  // command.
  fs::rename(made, dir_ / name);
  Resize(dir_ / name, {15, 15, 1});
  // Both bytes must come back unchanged from the wide path, or the output would land under another
  // name.
  EXPECT_TRUE(fs::exists(dir_ / "caf\xE9 \xFF_resized.png"));
}

// FindEncoder returns the encoder's position in the list, or -1 when there is no match. The
// comparison is case sensitive, as the last line checks.
TEST_F(ResizeImageFileTest, EncoderListHasTheFiveFormatsInOrder) {
  CLSID clsid{};
  EXPECT_EQ(FindEncoder(u"image/bmp", &clsid), 0);
  EXPECT_EQ(FindEncoder(u"image/jpeg", &clsid), 1);
  EXPECT_EQ(FindEncoder(u"image/gif", &clsid), 2);
  EXPECT_EQ(FindEncoder(u"image/tiff", &clsid), 3);
  EXPECT_EQ(FindEncoder(u"image/png", &clsid), 4);
  EXPECT_EQ(FindEncoder(u"image/PNG", &clsid), -1);
}

}  // namespace
