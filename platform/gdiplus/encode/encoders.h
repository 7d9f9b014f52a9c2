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

// 24-bit BI_RGB, bottom-up, 40-byte BITMAPINFOHEADER.
Status EncodeBmp(const RgbImage& image, Resolution dpi, ByteSink& sink);
// Baseline JFIF, quality 90, 4:4:4, optimised Huffman tables, density in dots per inch.
Status EncodeJpeg(const RgbImage& image, Resolution dpi, ByteSink& sink);
// The same with the profile in APP2 "ICC_PROFILE" markers.
Status EncodeJpeg(const RgbImage& image, Resolution dpi, ByteSink& sink, IccProfileBytes icc);
// GIF89a, one frame, up to 256 colours chosen by libimagequant with full dithering.
Status EncodeGif(const RgbImage& image, Resolution dpi, ByteSink& sink);
// RGB, 8 bits per sample, LZW with the horizontal predictor, resolution in inches.
Status EncodeTiff(const RgbImage& image, Resolution dpi, ByteSink& sink);
// The same with the profile in the ICC tag.
Status EncodeTiff(const RgbImage& image, Resolution dpi, ByteSink& sink, IccProfileBytes icc);
// 8-bit truecolour with pHYs.
Status EncodePng(const RgbImage& image, Resolution dpi, ByteSink& sink);
// The same with the profile in an iCCP chunk.
Status EncodePng(const RgbImage& image, Resolution dpi, ByteSink& sink, IccProfileBytes icc);

}  // namespace gdiplus
