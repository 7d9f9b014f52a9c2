// The formats the layer reads, told apart by a file's first bytes: the one statement of their
// signatures and of the ISO-BMFF brands that make a file HEIC or AVIF. The decoders are picked
// by it (open_decoder.cpp, heif_brands.cpp), and the benchmark's floor picks its codec
// library by it, so both read a file as the same format. Needs nothing but the bytes.
#pragma once

#include <cstddef>

namespace gdiplus {

enum class ImageFormat {
  Unknown,
  Png,
  Jpeg,
  Gif,
  Tiff,
  Bmp,
  Ico,
  JpegXl,
  Webp,
  Heic,
  Avif,
  Jpeg2000,            // the JP2 (or JPX) container
  Jpeg2000Codestream,  // a bare J2K/J2C codestream
  Svg,  // what may be SVG or SVGZ: XML or gzip, whose root element its decoder checks
};

// Enough for every signature and for an ISO-BMFF `ftyp` box's first compatible brands.
inline constexpr std::size_t kSniffBytes = 64;

// The format named by a file's first `got` bytes (the start of the file, up to kSniffBytes).
ImageFormat SniffFormat(const unsigned char* head, std::size_t got);

}  // namespace gdiplus
