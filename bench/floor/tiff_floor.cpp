// libtiff strip by strip: 8-bit RGB as stored, anything else through libtiff's RGBA reader,
// as our decoder does.
#include <tiffio.h>

#include <memory>
#include <vector>

#include "floor.h"

namespace floor_bench {
namespace {

// Decodes one TIFF and keeps no pixels: each strip, tile or band overwrites the last in a single
// buffer, and the caller gets only success and a line of text. TiffFloor holds the handle and lets
// HoldsPlainRgbStrips choose between ReadStrips and ReadRgba, which both stop at the first failed
// read.
struct TiffClose {
  void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// libtiff has no default for the photometric tag, so a file without it is not plain. The other
// tags fall back to defaults: a missing sample format passes as unsigned, while missing bits per
// sample reads as 1 and fails.
bool HoldsPlainRgbStrips(TIFF* tif) {
  std::uint16_t photometric = 0, samples = 0, bits = 0, planar = 0, format = 0;
  return !TIFFIsTiled(tif) && TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) &&
         photometric == PHOTOMETRIC_RGB &&
         TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples) && samples == 3 &&
         TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits) && bits == 8 &&
         TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar) &&
         planar == PLANARCONFIG_CONTIG &&
         TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format) && format == SAMPLEFORMAT_UINT;
}

bool ReadStrips(TIFF* tif) {
  std::vector<std::uint8_t> strip(static_cast<std::size_t>(TIFFStripSize64(tif)));
  const std::uint32_t strips = TIFFNumberOfStrips(tif);
  for (std::uint32_t s = 0; s < strips; ++s) {
    if (TIFFReadEncodedStrip(tif, s, strip.data(), static_cast<tmsize_t>(strip.size())) < 0) {
      return false;
    }
  }
  return true;
}

bool ReadRgba(TIFF* tif, std::uint32_t width, std::uint32_t height) {
  if (TIFFIsTiled(tif)) {
    std::uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileHeight);
    if (tileWidth == 0 || tileHeight == 0) return false;
    // Sized for a whole tile because libtiff fills all of it, even where the tile runs past the
    // image's edge.
    std::vector<std::uint32_t> tile(std::size_t{tileWidth} * tileHeight);
    for (std::uint32_t y = 0; y < height; y += tileHeight) {
      for (std::uint32_t x = 0; x < width; x += tileWidth) {
        if (!TIFFReadRGBATile(tif, x, y, tile.data())) return false;
      }
    }
    return true;
  }
  std::uint32_t rowsPerStrip = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  // A missing tag defaults to 2^32 - 1, one strip for the whole image; without the clamp the band
  // would be sized from that.
  if (rowsPerStrip == 0 || rowsPerStrip > height) rowsPerStrip = height;
  std::vector<std::uint32_t> band(std::size_t{width} * rowsPerStrip);
  // libtiff accepts only a strip's first row here: 1000 rows in strips of 300 are read at 0, 300,
  // 600 and 900.
  for (std::uint32_t y = 0; y < height; y += rowsPerStrip) {
    if (!TIFFReadRGBAStrip(tif, y, band.data())) return false;
  }
  return true;
}

}  // namespace

FloorResult TiffFloor(const char* path) {
  TIFFSetWarningHandler(nullptr);
  // "m": read(), never mmap, as our decoder reads the file.
  std::unique_ptr<TIFF, TiffClose> tif(TIFFOpen(path, "rm"));
  if (!tif) return {};
  std::uint32_t width = 0, height = 0;
  TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height);
  const bool plain = HoldsPlainRgbStrips(tif.get());
  const bool ok = plain ? ReadStrips(tif.get()) : ReadRgba(tif.get(), width, height);
  return {ok, "TIFF " + std::to_string(width) + "x" + std::to_string(height) +
                  (plain ? ", 8-bit RGB strips as stored" : ", RGBA strips or tiles")};
}

}  // namespace floor_bench
