// The five encoders, each at its one default setting. Every encoder writes the whole file to
// a sink and reports failure only through its Status: no codec prints or exits.
#pragma once

#include <cstdint>
#include <span>

#include "platform/gdiplus/file/byte_sink.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/resolution.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus {

// The ICC profile that says what an RGB image's numbers mean, embedded by the formats that
// can hold one; empty for sRGB.
using IccProfileBytes = std::span<const std::uint8_t>;

// What a copy carries besides its pixels and resolution, each part empty when it has none.
// The photo's record arrives ready for the copy (filtered, its sizes the copy's); a part that
// the format cannot hold in one piece is left out.
struct Carried {
  IccProfileBytes icc;
  std::span<const std::uint8_t> exif;  // a TIFF structure, from its byte-order mark
  std::span<const std::uint8_t> xmp;   // one XMP packet
  std::span<const std::uint8_t> iptc;  // IPTC-IIM datasets
};

// 24-bit BI_RGB, bottom-up, 40-byte BITMAPINFOHEADER.
Status EncodeBmp(const RgbImage& image, Resolution dpi, ByteSink& sink);
// Baseline JFIF, quality 90, 4:4:4, optimised Huffman tables, density in dots per inch.
Status EncodeJpeg(const RgbImage& image, Resolution dpi, ByteSink& sink);
// The same with the profile in APP2 "ICC_PROFILE" markers, the EXIF block (up to 64 KiB) and
// the XMP packet in APP1 markers, the IPTC datasets in an APP13 Photoshop resource.
Status EncodeJpeg(const RgbImage& image, Resolution dpi, ByteSink& sink, const Carried& carried);
// GIF89a, one frame, up to 256 colours chosen by libimagequant with full dithering.
Status EncodeGif(const RgbImage& image, Resolution dpi, ByteSink& sink);
// RGB, 8 bits per sample, LZW with the horizontal predictor, resolution in inches.
Status EncodeTiff(const RgbImage& image, Resolution dpi, ByteSink& sink);
// The same with the profile in the ICC tag, the EXIF fields in IFD 0 and an EXIF directory,
// the XMP packet in tag 700, the IPTC datasets in tag 33723.
Status EncodeTiff(const RgbImage& image, Resolution dpi, ByteSink& sink, const Carried& carried);
// 8-bit truecolour with pHYs.
Status EncodePng(const RgbImage& image, Resolution dpi, ByteSink& sink);
// The same with the profile in an iCCP chunk, the EXIF block in eXIf and the XMP packet in an
// iTXt chunk (XML:com.adobe.xmp), all before the pixels. PNG has no place for IPTC.
Status EncodePng(const RgbImage& image, Resolution dpi, ByteSink& sink, const Carried& carried);

}  // namespace gdiplus
