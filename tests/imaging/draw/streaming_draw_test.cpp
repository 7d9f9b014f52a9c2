// Drawing a loaded image streams its rows through the scaler and turns the result at the
// target's size. Whatever the format (every one the layer reads), layout, orientation and
// placement, the bitmap must hold exactly the bytes of the whole-image way: decode everything,
// turn it upright, scale it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gdiplus/draw/turn.h"
#include "platform/gdiplus/scale/scaler.h"
#include "tests/imaging/fixtures/decode_fixtures.h"
#include "tests/imaging/fixtures/gdiplus_test_support.h"
#include "tests/imaging/fixtures/heif_fixtures.h"
#include "tests/imaging/fixtures/ico_fixtures.h"
#include "tests/imaging/fixtures/jxl_fixtures.h"
#include "tests/imaging/fixtures/webp_fixtures.h"
#include "tests/support/whole_image_decode.h"

namespace {

using namespace decode_test;
using gdiplus::RgbImage;

// Smooth with detail and a few hard edges, so every tap of the kernel matters.
Rgb Photo(std::uint32_t x, std::uint32_t y) {
  // The wave stays between 37 and 217, so red never wraps. The edge term switches between 0 and 60
  // every 13 columns and every 7 rows.
  const double v = 127 + 90 * std::sin(x * 0.21) * std::cos(y * 0.17);
  const int edge = ((x / 13 + y / 7) % 2) ? 60 : 0;
  // Green and blue wrap on purpose of the modulo, which adds hard steps: along row 2, green goes
  // from 251 at x = 35 to 2 at x = 36.
  return {static_cast<int>(v) % 256, (static_cast<int>(x * 7 + y * 3) + edge) % 256,
          static_cast<int>(255 - v + edge) % 256};
}

// Neither size is a multiple of the strip and tile sizes used below: 97 is 6 x 16 + 1 and 61 is 12
// x 5 + 1, so partial tiles and strips occur.
constexpr std::uint32_t kW = 97;
constexpr std::uint32_t kH = 61;

Bytes PhotoBytes() { return RgbPixels(kW, kH, Photo); }

// A file that cannot be opened gives an empty result, not an error.
Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}
// Replaces the whole file. The stream is a temporary, so the data is flushed and the file closed
// when the statement ends, before anyone opens it again.
void WriteFileBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// One source file per layout the decoders stream differently.
struct Source {
  // Becomes part of the gtest name, so it must be unique and made of letters, digits and
  // underscores.
  std::string name;
  // Writes the file into the given folder and returns its path. It runs inside the test, so
  // building the list of sources encodes nothing.
  std::function<std::string(const TempDir&)> make;
};

Rgba PhotoRgba(std::uint32_t x, std::uint32_t y, std::uint8_t alpha) {
  const Rgb c = Photo(x, y);
  return {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
          static_cast<std::uint8_t>(c.b), alpha};
}

// WebP (shrunk by libwebp while decoding), JPEG XL (rows handed over from several threads in
// any order), HEIC and AVIF (converted a band at a time), icons (an entry read from a slice).
void AddLaterFormats(std::vector<Source>& sources) {
  struct WebpCase {
    const char* name;
    WebpKind kind;
    bool alpha;
  };
  for (const WebpCase& c : {WebpCase{"webp_lossy", WebpKind::kLossy, false},
                            WebpCase{"webp_lossless", WebpKind::kLossless, false},
                            WebpCase{"webp_lossy_alpha", WebpKind::kLossy, true},
                            WebpCase{"webp_lossless_alpha", WebpKind::kLossless, true}}) {
    sources.push_back({c.name, [kind = c.kind, alpha = c.alpha](const TempDir& dir) {
                         // At 291 x 183 the source is well above what the small placements need,
                         // 46 x 34 for a 23 x 17 drawing, which leaves room for shrinking during
                         // decoding.
                         const WebpPicture picture =
                             PictureOf(kW * 3, kH * 3, [alpha](std::uint32_t x, std::uint32_t y) {
                               // With alpha, the first 4 of every 11 columns are partly
                               // transparent, so opaque and translucent pixels meet inside the
                               // scaler's reach.
                               return PhotoRgba(x, y, alpha && x % 11 < 4 ? 90 : 255);
                             });
                         return dir.Write("a.webp", EncodeWebp(picture, kind));
                       }});
  }
  // A first frame smaller than its canvas, placed on white.
  sources.push_back(
      {"webp_animation", [](const TempDir& dir) {
         const auto photo = [](std::uint32_t x, std::uint32_t y) { return PhotoRgba(x, y, 255); };
         // This frame is 76 x 46 at (6, 4) on a 97 x 61 canvas, leaving 15 columns on the right
         // and 11 rows below uncovered. WebP stores frame offsets halved, so they must be even.
         const WebpPicture first = PictureOf(kW - 21, kH - 15, photo);
         const WebpPicture second = PictureOf(kW, kH, photo);
         return dir.Write(
             "a.webp", MakeWebpAnimation(kW, kH, {{first, 6, 4}, {second}}, WebpKind::kLossless));
       }});
  struct JxlCase {
    const char* name;
    bool lossless;
    unsigned channels;
    int orientation;
  };
  for (const JxlCase& c : {JxlCase{"jxl_lossy", false, 3, 1}, JxlCase{"jxl_lossless", true, 3, 1},
                           JxlCase{"jxl_alpha_o6", true, 4, 6}}) {
    sources.push_back({c.name, [c](const TempDir& dir) {
                         JxlSpec spec;
                         // Several 256-pixel groups, so rows arrive out of order.
                         spec.width = kW * 6;
                         // 582 x 366 pixels make 3 x 2 groups, the last ones partial.
                         spec.height = kH * 6;
                         spec.lossless = c.lossless;
                         spec.channels = c.channels;
                         spec.orientation = c.orientation;
                         Bytes frame;
                         for (std::uint32_t y = 0; y < spec.height; ++y) {
                           for (std::uint32_t x = 0; x < spec.width; ++x) {
                             const Rgba p = PhotoRgba(x, y, x % 9 < 3 ? 100 : 255);
                             frame.insert(frame.end(), {p.r, p.g, p.b});
                             // Samples are interleaved, so alpha is added only for four channels;
                             // otherwise each pixel would be a byte too long.
                             if (c.channels == 4) frame.push_back(p.a);
                           }
                         }
                         spec.frames = {frame};
                         return dir.Write("a.jxl", MakeJxl(spec));
                       }});
  }
  struct HeifCase {
    const char* name;
    HeifCodec codec;
    int bitDepth;
    bool alpha;
    int rotation;
  };
  for (const HeifCase& c : {HeifCase{"heic", HeifCodec::kHevc, 8, false, 0},
                            HeifCase{"heic_10bit_alpha", HeifCodec::kHevc, 10, true, 0},
                            HeifCase{"avif", HeifCodec::kAv1, 8, false, 0},
                            HeifCase{"avif_12bit_alpha", HeifCodec::kAv1, 12, true, 0},
                            HeifCase{"avif_turned", HeifCodec::kAv1, 8, false, 1}}) {
    sources.push_back({c.name, [c](const TempDir& dir) {
                         HeifSpec spec;
                         spec.codec = c.codec;
                         spec.width = kW * 2;
                         spec.height = kH * 2;
                         spec.bitDepth = c.bitDepth;
                         spec.alpha = c.alpha;
                         spec.rotation = c.rotation;
                         // The colour function works in 0 to 255 for each depth, and RgbaSamples
                         // is told the depth separately. Alpha varies by column, 60 in the first 2
                         // of every 7.
                         spec.rgba = RgbaSamples(
                             spec.width, spec.height, c.bitDepth,
                             [](std::uint32_t x, std::uint32_t y) {
                               const Rgba p = PhotoRgba(x, y, 255);
                               return std::array<int, 4>{p.r, p.g, p.b, x % 7 < 2 ? 60 : 255};
                             });
                         const Bytes file = MakeHeif(spec);
                         // Reports a failed encoder here, so that it is not mistaken for a
                         // decoding fault later on.
                         EXPECT_FALSE(file.empty()) << "the encoder wrote nothing";
                         return dir.Write(c.codec == HeifCodec::kAv1 ? "a.avif" : "a.heic", file);
                       }});
  }
  for (IconKind kind : {IconKind::kPng, IconKind::kDib24, IconKind::kDib32Alpha}) {
    const std::string name = kind == IconKind::kPng     ? "ico_png"
                             : kind == IconKind::kDib24 ? "ico_dib24"
                                                        : "ico_dib32_alpha";
    sources.push_back({name, [kind](const TempDir& dir) {
                         IconPicture picture;
                         picture.width = kW;
                         picture.height = kH;
                         picture.colorAt = [](std::uint32_t x, std::uint32_t y) {
                           // Blocks of 5 x 3 pixels step through the icon colours: (7, 4) gives 1
                           // + 1, the colour at index 2.
                           return kIconColors[(x / 5 + y / 3) % kIconColors.size()];
                         };
                         picture.alphaAt = [](std::uint32_t x, std::uint32_t) -> std::uint8_t {
                           // Alpha is either 0 or 255, so a one-bit mask can express it as well as
                           // an alpha channel can.
                           return x % 6 < 2 ? 0 : 255;
                         };
                         return dir.Write("a.ico",
                                          MakeIco({Listed(MakeIconEntry(kind, picture), kW, kH)}));
                       }});
  }
}

// Collects the test parameters. The lambdas capture their settings by value because they run long
// after these loops have ended.
std::vector<Source> Sources() {
  std::vector<Source> sources;
  for (int orientation : {1, 2, 3, 4, 5, 6, 7, 8}) {
    sources.push_back({"jpeg_o" + std::to_string(orientation), [orientation](const TempDir& dir) {
                         JpegSpec spec;
                         // JPEGs are four times larger, 388 x 244, so that the reductions leave
                         // room for libjpeg's scaled decoding.
                         spec.width = kW * 4;
                         spec.height = kH * 4;
                         spec.pixels = RgbPixels(spec.width, spec.height, Photo);
                         // An APP1 block in a JPEG needs the Exif prefix before the TIFF
                         // structure, hence the last argument.
                         spec.app1 = ExifWithOrientation(orientation, false, true);
                         return dir.Write("a.jpg", MakeJpeg(spec));
                       }});
    sources.push_back({"tiff_o" + std::to_string(orientation), [orientation](const TempDir& dir) {
                         TiffPage page;
                         page.width = kW;
                         page.height = kH;
                         // Gives 13 strips, the last with a single row, so that the scaler's
                         // window spans strip borders.
                         page.rowsPerStrip = 5;
                         page.orientation = static_cast<std::uint16_t>(orientation);
                         page.samples = PhotoBytes();
                         // libtiff writes to a path by itself, so only a name is taken from the
                         // folder.
                         const std::string path = dir.Path("a.tif");
                         WriteTiff(path, {page});
                         return path;
                       }});
  }
  sources.push_back({"png", [](const TempDir& dir) {
                       PngSpec spec;
                       spec.width = kW;
                       spec.height = kH;
                       spec.samples = PhotoBytes();
                       return dir.Write("a.png", MakePng(spec));
                     }});
  sources.push_back({"png_adam7", [](const TempDir& dir) {
                       PngSpec spec;
                       spec.width = kW;
                       spec.height = kH;
                       // The samples are still given in plain row order; libspng splits them into
                       // the seven passes.
                       spec.interlaced = true;
                       spec.samples = PhotoBytes();
                       return dir.Write("a.png", MakePng(spec));
                     }});
  sources.push_back({"jpeg_progressive", [](const TempDir& dir) {
                       JpegSpec spec;
                       spec.width = kW;
                       spec.height = kH;
                       // Coefficients are spread over several scans, so no row is final until the
                       // later scans have been read.
                       spec.progressive = true;
                       spec.pixels = PhotoBytes();
                       return dir.Write("a.jpg", MakeJpeg(spec));
                     }});
  // Large enough to be decoded by several threads at once, a strip range each; also with
  // strips damaged in the middle, which must come out the same either way.
  for (bool damaged : {false, true}) {
    sources.push_back(
        {damaged ? "tiff_large_lzw_damaged" : "tiff_large_lzw", [damaged](const TempDir& dir) {
           TiffPage page;
           // 1261 x 793 pixels in strips of 16 rows make 50 strips.
           page.width = kW * 13;
           page.height = kH * 13;
           page.rowsPerStrip = 16;
           page.compression = 5;  // LZW
           page.samples = RgbPixels(page.width, page.height, Photo);
           const std::string path = dir.Path("a.tif");
           WriteTiff(path, {page});
           if (damaged) {
             Bytes file = ReadFileBytes(path);
             // Changes every seventh byte between 40% and 50% of the file. The strips are written
             // before the directory, so this hits compressed data in the middle while the tags
             // stay readable. The values depend on the position alone, so each run damages the
             // file in the same way.
             for (std::size_t i = file.size() * 2 / 5; i < file.size() / 2; i += 7) {
               file[i] = static_cast<std::uint8_t>(i * 131);
             }
             WriteFileBytes(path, file);
           }
           return path;
         }});
  }
  sources.push_back({"tiff_tiled", [](const TempDir& dir) {
                       TiffPage page;
                       page.width = kW;
                       page.height = kH;
                       // TIFF wants tile sides in multiples of 16. The page takes 7 x 4 tiles, and
                       // those on the right and bottom edges are padded.
                       page.tileWidth = 16;
                       page.tileHeight = 16;
                       page.compression = 5;  // LZW
                       page.samples = PhotoBytes();
                       const std::string path = dir.Path("a.tif");
                       WriteTiff(path, {page});
                       return path;
                     }});
  // The large one is drawn by several threads at once, each reading its own rows.
  struct BmpCase {
    const char* name;
    bool topDown;
    std::uint32_t scale;
  };
  for (const BmpCase& c : {BmpCase{"bmp_bottom_up", false, 1}, BmpCase{"bmp_top_down", true, 1},
                           BmpCase{"bmp_large_bottom_up", false, 13}}) {
    sources.push_back({c.name, [topDown = c.topDown, scale = c.scale](const TempDir& dir) {
                         const std::uint32_t w = kW * scale, h = kH * scale;
                         BmpSpec spec;
                         spec.width = static_cast<std::int32_t>(w);
                         // The two arms differ in sign, so the negative height passes through
                         // unsigned and back again: -61 arrives as -61.
                         spec.height = topDown ? -static_cast<std::int32_t>(h) : h;
                         for (std::uint32_t r = 0; r < h; ++r) {
                           // Maps the stored row to the picture row. Bottom-up files start with
                           // the last one, so with 61 rows r = 0 holds y = 60, and every variant
                           // shows the same picture upright.
                           const std::uint32_t y = topDown ? r : h - 1 - r;
                           Bytes row;
                           for (std::uint32_t x = 0; x < w; ++x) {
                             const Rgb c = Photo(x, y);
                             row.insert(row.end(), {static_cast<std::uint8_t>(c.b),
                                                    static_cast<std::uint8_t>(c.g),
                                                    static_cast<std::uint8_t>(c.r)});
                           }
                           // 97 pixels take 291 bytes, padded to 292.
                           PadRow(row);
                           spec.pixels.insert(spec.pixels.end(), row.begin(), row.end());
                         }
                         return dir.Write("a.bmp", MakeBmp(spec));
                       }});
  }
  for (bool interlace : {false, true}) {
    sources.push_back({interlace ? "gif_interlaced" : "gif", [interlace](const TempDir& dir) {
                         GifSpec spec;
                         spec.screenWidth = kW;
                         spec.screenHeight = kH;
                         // A full table of 256 colours needs no padding, and any byte is a valid
                         // index.
                         for (int i = 0; i < 256; ++i)
                           spec.globalColors.push_back({i, 255 - i, i / 2});
                         GifFrame frame;
                         // The frame is 92 x 57 at (3, 2), which leaves a border of the screen
                         // uncovered on all four sides.
                         frame.left = 3;
                         frame.top = 2;
                         frame.width = kW - 5;
                         frame.height = kH - 4;
                         frame.interlace = interlace;
                         frame.transparent = 7;
                         for (int y = 0; y < frame.height; ++y) {
                           for (int x = 0; x < frame.width; ++x) {
                             // The red channel serves as the index, which keeps the wave and sends
                             // it through the colour table.
                             frame.indices.push_back(static_cast<std::uint8_t>(Photo(x, y).r));
                           }
                         }
                         spec.frames.push_back(frame);
                         return dir.Write("a.gif", MakeGif(spec));
                       }});
  }
  AddLaterFormats(sources);
  return sources;
}

// The whole-image way: decode everything, turn it upright, scale it.
RgbImage Reference(const std::string& path, std::uint32_t bitmapW, std::uint32_t bitmapH, int x,
                   int y, std::uint32_t w, std::uint32_t h) {
  std::unique_ptr<gdiplus::Decoder> decoder;
  // EXPECT and not ASSERT here, since ASSERT needs a function that returns void.
  EXPECT_EQ(gdiplus::OpenDecoder(path, decoder), Ok);
  const int orientation = decoder->info().orientation;
  // Asks the decoder for at least twice the drawn size. The drawing size is upright but the
  // decoder counts in stored axes, so a quarter turn swaps the limits: 23 x 17 asks for 46 x 34
  // normally and 34 x 46 when turned. A reduction different from the one the drawing picks would
  // change the bytes.
  std::uint32_t minW = 2 * w, minH = 2 * h;
  if (gdiplus::OrientationSwapsAxes(orientation)) std::swap(minW, minH);
  RgbImage source;
  EXPECT_EQ(test_support::DecodeWhole(*decoder, source, minW, minH), Ok);
  EXPECT_EQ(gdiplus::ApplyOrientation(source, orientation), Ok);
  RgbImage target;
  target.width = bitmapW;
  target.height = bitmapH;
  // Starts white, because the comparison includes pixels the drawing does not reach, such as the
  // top 5 rows of the placement at (-7, 5).
  target.pixels.assign(target.stride() * bitmapH, 0xFF);
  gdiplus::scale::DrawScaled(source, target, x, y, w, h);
  return target;
}

// Position and size of the drawing on the bitmap. The position is signed, as a drawing may begin
// left of or above the bitmap.
struct Placement {
  std::uint32_t bitmapW, bitmapH;
  int x, y;
  std::uint32_t w, h;
};

// Reductions (JPEG then also shrinks on load), an enlargement, a stretch, and drawings that
// hang over the bitmap's edges.
constexpr Placement kPlacements[] = {
    {23, 17, 0, 0, 23, 17},  {9, 40, 0, 0, 9, 40},    {150, 131, 0, 0, 150, 131},
    {40, 30, -7, 5, 51, 33}, {30, 30, 4, -9, 37, 41},
};

// The library fixture is already a test class, so the parameter comes in through
// WithParamInterface rather than TestWithParam.
class StreamingDraw : public gdiplus_test::StartedLibrary,
                      public ::testing::WithParamInterface<Source> {};

TEST_P(StreamingDraw, GivesTheBytesOfTheWholeImageWay) {
  TempDir dir;
  const std::string path = GetParam().make(dir);
  // The file is written once but loaded anew for each placement, so no decoder state passes from
  // one drawing to the next.
  for (const Placement& p : kPlacements) {
    GpImage* image = nullptr;
    ASSERT_EQ(GdipLoadImageFromFile(gdiplus_test::Wide(path).c_str(), &image), Ok);
    GpBitmap* bitmap = gdiplus_test::MakeBitmap(p.bitmapW, p.bitmapH);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    ASSERT_EQ(GdipDrawImageRectI(graphics, image, p.x, p.y, p.w, p.h), Ok);
    const RgbImage expected = Reference(path, p.bitmapW, p.bitmapH, p.x, p.y, p.w, p.h);
    // Compares with == inside EXPECT_TRUE so that a mismatch prints the placement, not two long
    // lists of bytes.
    EXPECT_TRUE(gdiplus_test::PixelsOf(bitmap).pixels == expected.pixels)
        << p.w << " x " << p.h << " at " << p.x << ", " << p.y;
    // The graphics object draws on the bitmap, so it goes first.
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(bitmap);
    GdipDisposeImage(image);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryLayout, StreamingDraw, ::testing::ValuesIn(Sources()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
