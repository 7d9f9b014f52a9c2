// Image files of every decoded format, made by the tests with the codec libraries (BMP by
// hand), so each case states exactly what the file holds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/imaging/decode_test_support.h"

namespace decode_test {

// ---- PNG (libspng's encoder) ----
struct PngPhys {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
  std::uint8_t unit = 1;  // 1 = metre
};
struct PngSpec {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint8_t colorType = 2;  // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
  std::uint8_t bitDepth = 8;
  bool interlaced = false;
  Bytes samples;  // packed rows as PNG stores them; 16-bit samples in host order
  std::vector<Rgb> palette;
  std::vector<std::uint8_t> paletteAlpha;                // tRNS for palette images
  std::optional<std::array<std::uint16_t, 3>> colorKey;  // tRNS for grey ([0]) and RGB
  std::optional<PngPhys> phys;
  Bytes exif;
};
Bytes MakePng(const PngSpec& spec);

// ---- JPEG (libjpeg) ----
enum class JpegKind { kGrey, kYCbCr, kRgb, kCmyk, kYcck };
struct JpegSpec {
  std::uint32_t width = 16;
  std::uint32_t height = 16;
  JpegKind kind = JpegKind::kYCbCr;
  int lumaH = 2;  // luma sampling factors: 2x2 is 4:2:0, 2x1 4:2:2, 1x1 4:4:4
  int lumaV = 2;
  bool progressive = false;
  unsigned restartRows = 0;
  int quality = 95;
  bool jfif = true;
  std::uint8_t densityUnit = 0;
  std::uint16_t xDensity = 1;
  std::uint16_t yDensity = 1;
  Bytes app1;  // written as an APP1 marker when not empty
  // width * height * (1 grey, 3 RGB, 4 inverted CMYK) samples
  Bytes pixels;
};
Bytes MakeJpeg(const JpegSpec& spec);
// width * height RGB samples, each pixel `colorAt(x, y)`.
template <typename F>
Bytes RgbPixels(std::uint32_t width, std::uint32_t height, F colorAt) {
  Bytes out;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      Rgb c = colorAt(x, y);
      out.push_back(static_cast<std::uint8_t>(c.r));
      out.push_back(static_cast<std::uint8_t>(c.g));
      out.push_back(static_cast<std::uint8_t>(c.b));
    }
  }
  return out;
}

// ---- GIF (giflib) ----
struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 1;
  int height = 1;
  bool interlace = false;
  std::vector<Rgb> localColors;  // padded to a power of two by MakeGif
  Bytes indices;                 // width * height, rows top-down
  int transparent = -1;
};
struct GifSpec {
  int screenWidth = 1;
  int screenHeight = 1;
  std::vector<Rgb> globalColors;
  std::vector<GifFrame> frames;
};
Bytes MakeGif(const GifSpec& spec);

// ---- TIFF (libtiff) ----
struct TiffResolution {
  float x = 0;
  float y = 0;
  std::uint16_t unit = 2;  // 1 none, 2 inch, 3 centimetre
};
struct TiffPage {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::uint16_t samplesPerPixel = 3;
  std::uint16_t bitsPerSample = 8;
  std::uint16_t photometric = 2;   // PHOTOMETRIC_RGB
  std::uint16_t compression = 1;   // none
  std::uint32_t rowsPerStrip = 0;  // 0: libtiff's default
  std::uint32_t tileWidth = 0;     // both non-zero: tiled
  std::uint32_t tileHeight = 0;
  std::uint16_t extraSample = 0;  // 0 none, 1 associated alpha, 2 unassociated alpha
  std::uint16_t orientation = 0;  // 0: no tag
  std::optional<TiffResolution> resolution;
  std::vector<std::uint16_t> colormap;  // 3 * 2^bps entries for palette images
  Bytes samples;                        // packed rows, contiguous samples
};
// Writes the pages in order; page 0 is the first directory.
void WriteTiff(const std::string& path, const std::vector<TiffPage>& pages);

// ---- BMP (by hand) ----
struct BmpSpec {
  std::uint32_t headerBytes = 40;
  std::int32_t width = 1;
  std::int32_t height = 1;  // negative: top-down
  std::uint16_t bitCount = 24;
  std::uint32_t compression = 0;
  std::vector<Rgb> palette;
  std::uint32_t colorsUsed = 0;
  std::array<std::uint32_t, 4> masks{};  // in the header (>= 52 bytes) or after it (40)
  std::int32_t ppmX = 0;
  std::int32_t ppmY = 0;
  Bytes pixels;                              // stored rows, already padded, or RLE codes
  std::optional<std::uint32_t> pixelOffset;  // default: right after the tables
};
Bytes MakeBmp(const BmpSpec& spec);
// One stored BMP row padded to 4 bytes.
inline void PadRow(Bytes& row) {
  while (row.size() % 4 != 0) row.push_back(0);
}

}  // namespace decode_test
