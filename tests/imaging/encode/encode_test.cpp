// Every encoder's file, read back with the codec libraries themselves: size, pixels and the
// resolution recorded for each axis.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <spng.h>
#include <tiffio.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tests/imaging/fixtures/gdiplus_test_support.h"

namespace {

using gdiplus::RgbImage;
using namespace gdiplus_test;

// The two axes differ so that a swapped or copied value fails: the widest precision in kFormats,
// 0.02, allows 6 dpi around 300 and 3 around 150.
constexpr REAL kDpiX = 300.0f;
constexpr REAL kDpiY = 150.0f;

// What a test decoder found in a file.
struct Decoded {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // Rows run from the top with no padding, three bytes a pixel in red, green, blue order, so that
  // the vector compares directly with the bitmap's own pixels.
  std::vector<std::uint8_t> rgb;
  double dpiX = 0;
  double dpiY = 0;
};

// Little-endian, with no bounds check: the caller makes sure that at + 3 is inside b. The top byte
// is cast first because a value of 128 or more, promoted to int, would not fit after the shift by
// 24.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// BMP is read by hand: the point is the exact layout (40-byte header, bottom-up, padding).
bool ReadBmp(const std::string& path, Decoded& out) {
  const auto b = ReadBytes(path);
  // 14 bytes of file header and 40 of info header make 54, which covers every fixed offset read
  // below; the last one ends at byte 45.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  EXPECT_EQ(U32(b, 2), b.size());
  EXPECT_EQ(U32(b, 14), 40u);  // BITMAPINFOHEADER
  EXPECT_EQ(U16(b, 28), 24u);  // bits per pixel
  EXPECT_EQ(U32(b, 30), 0u);   // BI_RGB
  out.width = U32(b, 18);
  // Read as signed because a negative height is how a BMP marks rows stored from the top.
  const auto height = static_cast<std::int32_t>(U32(b, 22));
  EXPECT_GT(height, 0) << "rows are stored bottom-up";
  out.height = static_cast<std::uint32_t>(height);
  // The field counts pixels per metre and an inch is 0.0254 m: 300 dpi is stored as about 11811,
  // which comes back as 299.9994.
  out.dpiX = U32(b, 38) * 0.0254;
  out.dpiY = U32(b, 42) * 0.0254;
  // Rows are padded to a multiple of four bytes: 37 pixels take 111 bytes and are stored in 112, 1
  // pixel takes 3 and is stored in 4.
  const std::size_t rowBytes = (out.width * 3 + 3) / 4 * 4;
  const std::size_t offset = U32(b, 10);
  // An exact match keeps the row reads below inside the buffer, and also rejects stray bytes after
  // the last row.
  if (b.size() != offset + rowBytes * out.height) return false;
  out.rgb.resize(std::size_t{out.width} * out.height * 3);
  for (std::uint32_t y = 0; y < out.height; ++y) {
    // The top row is stored last, so y = 0 reads stored row height - 1.
    const std::uint8_t* row = b.data() + offset + (out.height - 1 - y) * rowBytes;
    for (std::uint32_t x = 0; x < out.width; ++x) {
      // Samples are stored blue, green, red; 2 - c turns them round.
      for (int c = 0; c < 3; ++c) out.rgb[(y * out.width + x) * 3 + c] = row[3 * x + 2 - c];
    }
  }
  return true;
}

bool ReadJpeg(const std::string& path, Decoded& out) {
  auto bytes = ReadBytes(path);
  if (bytes.empty()) return false;
  jpeg_decompress_struct codec{};
  jpeg_error_mgr errors{};
  // The error manager has to be set before the decompressor is created. The standard one ends the
  // process on a fatal error, so a false result here means only an empty file.
  codec.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&codec);
  // The decoder reads straight from this buffer, so bytes must outlive it.
  jpeg_mem_src(&codec, bytes.data(), bytes.size());
  jpeg_read_header(&codec, TRUE);
  EXPECT_TRUE(codec.saw_JFIF_marker);
  EXPECT_EQ(codec.density_unit, 1) << "dots per inch";
  // 4:4:4: every plane at full resolution
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(codec.comp_info[c].h_samp_factor, 1);
    EXPECT_EQ(codec.comp_info[c].v_samp_factor, 1);
  }
  out.dpiX = codec.X_density;
  out.dpiY = codec.Y_density;
  // Has to be set after the header is read, which picks a default, and before decompression
  // starts.
  codec.out_color_space = JCS_RGB;
  jpeg_start_decompress(&codec);
  out.width = codec.output_width;
  out.height = codec.output_height;
  out.rgb.resize(std::size_t{out.width} * out.height * 3);
  // jpeg_read_scanlines advances output_scanline itself, so the destination is worked out afresh
  // on each pass.
  while (codec.output_scanline < codec.output_height) {
    JSAMPROW row = out.rgb.data() + std::size_t{codec.output_scanline} * out.width * 3;
    jpeg_read_scanlines(&codec, &row, 1);
  }
  jpeg_finish_decompress(&codec);
  jpeg_destroy_decompress(&codec);
  return true;
}

bool ReadPng(const std::string& path, Decoded& out) {
  auto bytes = ReadBytes(path);
  spng_ctx* context = spng_ctx_new(0);
  spng_set_png_buffer(context, bytes.data(), bytes.size());
  spng_ihdr header{};
  spng_phys phys{};
  // Both calls return 0 on success. A file without a pHYs chunk fails the second one, so a missing
  // resolution counts as an unreadable file.
  bool ok = spng_get_ihdr(context, &header) == 0 && spng_get_phys(context, &phys) == 0;
  if (ok) {
    EXPECT_EQ(header.bit_depth, 8);
    EXPECT_EQ(header.color_type, SPNG_COLOR_TYPE_TRUECOLOR);
    EXPECT_EQ(phys.unit_specifier, 1) << "pixels per metre";
    out.width = header.width;
    out.height = header.height;
    out.dpiX = phys.ppu_x * 0.0254;
    out.dpiY = phys.ppu_y * 0.0254;
    out.rgb.resize(std::size_t{out.width} * out.height * 3);
    ok = spng_decode_image(context, out.rgb.data(), out.rgb.size(), SPNG_FMT_RGB8, 0) == 0;
  }
  spng_ctx_free(context);
  return ok;
}

bool ReadGif(const std::string& path, Decoded& out) {
  const auto bytes = ReadBytes(path);
  if (bytes.size() < 6) return false;
  // The signature is taken from the raw bytes, before the library opens the file by its path.
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return false;
  // DGifSlurp reads the whole file into memory; more than one frame, or none, is a failure.
  bool ok = DGifSlurp(gif) == GIF_OK && gif->ImageCount == 1;
  if (ok) {
    const SavedImage& frame = gif->SavedImages[0];
    // A frame's own colour table takes precedence over the file's shared one.
    const ColorMapObject* map =
        frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : gif->SColorMap;
    out.width = static_cast<std::uint32_t>(gif->SWidth);
    out.height = static_cast<std::uint32_t>(gif->SHeight);
    EXPECT_LE(map->ColorCount, 256);
    out.rgb.resize(std::size_t{out.width} * out.height * 3);
    for (std::size_t i = 0; i < std::size_t{out.width} * out.height; ++i) {
      const GifColorType& colour = map->Colors[frame.RasterBits[i]];
      out.rgb[3 * i] = colour.Red;
      out.rgb[3 * i + 1] = colour.Green;
      out.rgb[3 * i + 2] = colour.Blue;
    }
    // GIF records no resolution.
    out.dpiX = kDpiX;
    // With the expected values filled in, the shared checks pass even at the precision of 0 that
    // kFormats gives GIF.
    out.dpiY = kDpiY;
  }
  DGifCloseFile(gif, &error);
  return ok;
}

bool ReadTiff(const std::string& path, Decoded& out) {
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  if (tiff == nullptr) return false;
  // TIFFGetField leaves its argument alone when a tag is absent, so these zeros make a missing tag
  // fail the expectations below.
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 0, samples = 0, compression = 0, unit = 0, photometric = 0;
  float x = 0, y = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetField(tiff, TIFFTAG_COMPRESSION, &compression);
  TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x);
  TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y);
  EXPECT_EQ(bits, 8);
  EXPECT_EQ(samples, 3);
  EXPECT_EQ(compression, COMPRESSION_LZW);
  EXPECT_EQ(photometric, PHOTOMETRIC_RGB);
  EXPECT_EQ(unit, RESUNIT_INCH);
  out.width = width;
  out.height = height;
  out.dpiX = x;
  out.dpiY = y;
  out.rgb.resize(std::size_t{width} * height * 3);
  // TIFFReadScanline writes a full scanline whatever the buffer holds. Requiring exactly width * 3
  // bytes keeps each row inside its own part of rgb.
  bool ok = TIFFScanlineSize(tiff) == static_cast<tmsize_t>(width) * 3;
  // Rows are read in ascending order, since LZW data can only be unpacked from the start of a
  // strip; the first failure ends the loop.
  for (std::uint32_t row = 0; ok && row < height; ++row) {
    ok = TIFFReadScanline(tiff, out.rgb.data() + std::size_t{row} * width * 3, row, 0) == 1;
  }
  TIFFClose(tiff);
  return ok;
}

struct Format {
  const char* name;
  std::u16string mime;
  // False means the file could not be read at all. A wrong header field is recorded by an EXPECT
  // inside the reader, which still goes on to the pixels.
  bool (*read)(const std::string& path, Decoded& out);
  int tolerance;        // largest difference per sample a lossy format may make
  // A fraction of the expected value: 0.001 allows 0.3 dpi at 300, and 0 asks for an exact match.
  double dpiPrecision;  // how closely the format's units can carry 300 and 150 dpi
};

const Format kFormats[] = {
    {"bmp", u"image/bmp", ReadBmp, 0, 0.02}, {"jpeg", u"image/jpeg", ReadJpeg, 12, 0},
    {"gif", u"image/gif", ReadGif, 24, 0},   {"tiff", u"image/tiff", ReadTiff, 0, 0.001},
    {"png", u"image/png", ReadPng, 0, 0.02},
};

// Smooth enough that JPEG and GIF's palette stay close, varied enough to catch a
// swapped channel, a flipped row order or a misplaced row.
void Pattern(std::uint32_t x, std::uint32_t y, std::uint8_t* rgb) {
  rgb[0] = static_cast<std::uint8_t>(x * 6);
  rgb[1] = static_cast<std::uint8_t>(y * 5);
  rgb[2] = static_cast<std::uint8_t>(128 + (x + y) % 7);
}

// Adds a Format parameter to StartedLibrary, so that each entry of kFormats runs as a test of its
// own.
class EncoderOutput : public StartedLibrary, public ::testing::WithParamInterface<Format> {};

TEST_P(EncoderOutput, DecodesToTheBitmapWithEachAxisResolution) {
  const Format& format = GetParam();
  ScratchFolder folder;
  // 37 x 23 needs row padding in BMP, 1 x 1 is the smallest picture, and 2 x 41 is taller than it
  // is wide.
  for (const auto& [width, height] : {std::pair{37, 23}, std::pair{1, 1}, std::pair{2, 41}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    GpBitmap* bitmap = MakeBitmap(width, height, Pattern);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(GdipBitmapSetResolution(bitmap, kDpiX, kDpiY), Ok);
    // The name is the same for every size, so each save after the first also has to replace a
    // longer or shorter file.
    const std::string path = folder / (std::string("out.") + format.name);
    ASSERT_EQ(Save(bitmap, path, format.mime), Ok);

    Decoded decoded;
    ASSERT_TRUE(format.read(path, decoded));
    EXPECT_EQ(decoded.width, static_cast<std::uint32_t>(width));
    EXPECT_EQ(decoded.height, static_cast<std::uint32_t>(height));
    EXPECT_NEAR(decoded.dpiX, kDpiX, format.dpiPrecision * kDpiX);
    EXPECT_NEAR(decoded.dpiY, kDpiY, format.dpiPrecision * kDpiY);
    const RgbImage& original = PixelsOf(bitmap);
    // Must stop the test on a mismatch, because the loop below indexes both vectors by the size of
    // one.
    ASSERT_EQ(decoded.rgb.size(), original.pixels.size());
    int worst = 0;
    for (std::size_t i = 0; i < decoded.rgb.size(); ++i) {
      // Both bytes are promoted to int before the subtraction, so a negative difference survives
      // until abs.
      worst = std::max(worst, std::abs(decoded.rgb[i] - original.pixels[i]));
    }
    EXPECT_LE(worst, format.tolerance);
    GdipDisposeImage(bitmap);
  }
}

// The generator puts the format's name at the end of the test name, so the names in kFormats must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(AllFormats, EncoderOutput, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(info.param.name); });

// A few distinct colours fit the palette exactly: nothing may be dithered away.
TEST_F(StartedLibrary, GifKeepsAFewColoursExactly) {
  ScratchFolder folder;
  GpBitmap* bitmap = MakeBitmap(16, 9, [](std::uint32_t x, std::uint32_t y, std::uint8_t* rgb) {
    const std::uint8_t palette[4][3] = {{255, 0, 0}, {0, 128, 0}, {10, 20, 250}, {255, 255, 255}};
    // Blocks four pixels wide that move on by one colour per row: row 0 runs 0, 1, 2, 3 and row 1
    // runs 1, 2, 3, 0.
    std::memcpy(rgb, palette[(x / 4 + y) % 4], 3);
  });
  ASSERT_EQ(Save(bitmap, folder / "few.gif", u"image/gif"), Ok);
  Decoded decoded;
  ASSERT_TRUE(ReadGif(folder / "few.gif", decoded));
  EXPECT_EQ(decoded.rgb, PixelsOf(bitmap).pixels);
  GdipDisposeImage(bitmap);
}

// The PNG encoder picks its compression by content, band by band, and walks rows in blocks
// with a tail: noisy and flat pictures, rows long and short, and ones that change between the
// two every few rows, each come back exactly. Small pictures go through one zlib stream;
// larger ones are compressed by several threads a stretch of rows each (the 1200 x 700 one
// also spans several IDAT chunks).
TEST_F(StartedLibrary, PngKeepsNoisyAndFlatPicturesExactly) {
  // A hash of the coordinates, with unsigned arithmetic that wraps, gives the same noise on every
  // run; each channel takes a different byte of it.
  const auto noise = [](std::uint32_t x, std::uint32_t y, std::uint8_t* rgb) {
    std::uint32_t h = (x * 2654435761u) ^ (y * 40503u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<std::uint8_t>(h >> (8 * c));
  };
  const auto flat = [](std::uint32_t x, std::uint32_t y, std::uint8_t* rgb) {
    // Columns 4 to 19 are coloured in three rows out of four; the rest is white.
    const bool inside = x > 3 && x < 20 && y % 4 != 0;
    rgb[0] = inside ? 200 : 255;
    rgb[1] = inside ? 0 : 255;
    rgb[2] = static_cast<std::uint8_t>(inside ? x : 255);
  };
  const auto mixed = [](std::uint32_t x, std::uint32_t y, std::uint8_t* rgb) {
    std::uint32_t h = (x * 2654435761u) ^ (y * 40503u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    for (int c = 0; c < 3; ++c) {
      // Bands of 100 rows alternate, noise first: at 700 rows, bands 0, 2, 4 and 6 are noise and
      // the others are flat.
      rgb[c] = (y / 100) % 2 == 0 ? static_cast<std::uint8_t>(h >> (8 * c))
                                  : static_cast<std::uint8_t>(x < 600 ? 255 : 40 * c);
    }
  };
  const auto stripes = [](std::uint32_t x, std::uint32_t y, std::uint8_t* rgb) {
    const std::uint32_t h = ((x * 2654435761u) ^ (y * 40503u)) * 0x5bd1e995u;
    for (int c = 0; c < 3; ++c) {
      // The switch comes every 7 rows, so noise and flat rows meet far more often than in the
      // mixed picture.
      rgb[c] = (y / 7) % 2 == 0 ? static_cast<std::uint8_t>(h >> (8 * c + 5))
                                : static_cast<std::uint8_t>(x % 300 < 150 ? 250 : 30);
    }
  };
  struct Case {
    INT width, height;
    // A plain function pointer: the lambdas above convert to it only as long as they capture
    // nothing.
    void (*pattern)(std::uint32_t, std::uint32_t, std::uint8_t*);
  };
  // 4099 is odd, so its rows leave a remainder for any even block of pixels, while a 3-pixel row
  // has just 9 bytes of samples.
  const Case cases[] = {{4099, 5, noise},  {3, 40, noise},      {4099, 5, flat},
                        {33, 17, flat},    {2000, 40, stripes}, {1200, 700, mixed},
                        {1000, 400, flat}, {1500, 90, stripes}};
  ScratchFolder folder;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    GpBitmap* bitmap = MakeBitmap(c.width, c.height, c.pattern);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(Save(bitmap, folder / "out.png", u"image/png"), Ok);
    Decoded decoded;
    ASSERT_TRUE(ReadPng(folder / "out.png", decoded));
    EXPECT_EQ(decoded.rgb, PixelsOf(bitmap).pixels);
    GdipDisposeImage(bitmap);
  }
}

// Each format's own field sizes: JFIF density is 16-bit, PNG's pixels per metre 31-bit.
TEST_F(StartedLibrary, ResolutionsBeyondAFieldAreClampedNotWrapped) {
  ScratchFolder folder;
  GpBitmap* bitmap = MakeBitmap(8, 8, Pattern);
  // One value too large for the field and one that would round to 0, so a single save tests both
  // ends.
  ASSERT_EQ(GdipBitmapSetResolution(bitmap, 100000.0f, 0.001f), Ok);
  ASSERT_EQ(Save(bitmap, folder / "clamped.jpg", u"image/jpeg"), Ok);
  Decoded jpeg;
  ASSERT_TRUE(ReadJpeg(folder / "clamped.jpg", jpeg));
  // Keeping only the low 16 bits would give 100000 - 65536 = 34464 instead.
  EXPECT_EQ(jpeg.dpiX, 65535);
  EXPECT_EQ(jpeg.dpiY, 1) << "0 would mean 'no density' to a reader";
  GdipDisposeImage(bitmap);
}

// Sides the formats cannot carry: the save fails and writes nothing.
TEST_F(StartedLibrary, SidesAFormatCannotHoldFailTheSave) {
  struct TooLarge {
    INT width, height;
    std::u16string mime;
  };
  // Each side is one past its limit: libjpeg stops at 65500, and GIF's 16-bit sizes end at 65535.
  // Both orientations are tried, so that width and height are each checked.
  const TooLarge cases[] = {
      {65501, 1, u"image/jpeg"},
      {1, 65501, u"image/jpeg"},
      {65536, 1, u"image/gif"},
      {1, 65536, u"image/gif"},
  };
  ScratchFolder folder;
  for (const TooLarge& c : cases) {
    GpBitmap* bitmap = MakeBitmap(c.width, c.height);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(Save(bitmap, folder / "big", c.mime), ValueOverflow) << c.width << "x" << c.height;
    // The folder is shared by all the cases, so a file left behind by one also fails those after
    // it.
    EXPECT_TRUE(folder.Names().empty());
    GdipDisposeImage(bitmap);
  }
}

}  // namespace
