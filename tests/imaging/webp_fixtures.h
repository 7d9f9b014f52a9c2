// WebP files made by the tests with libwebp's encoder and muxer, so each case states exactly
// what the file holds: lossy or lossless pictures, alpha, profile and metadata chunks, and
// animations whose frames are placed by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/imaging/decode_test_support.h"

namespace decode_test {

struct Rgba {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 255;
};

struct WebpPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<Rgba> pixels;  // row by row
};

template <typename F>
WebpPicture PictureOf(std::uint32_t width, std::uint32_t height, F colorAt) {
  WebpPicture picture{width, height, {}};
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) picture.pixels.push_back(colorAt(x, y));
  }
  return picture;
}

enum class WebpKind { kLossy, kLossless };

// One still picture; lossy alpha is coded losslessly, so only the colours are approximate.
Bytes EncodeWebp(const WebpPicture& picture, WebpKind kind, int quality = 95);

// The still with ICCP, EXIF and XMP chunks (those not empty) and their VP8X flags.
struct WebpChunks {
  Bytes icc;
  Bytes exif;
  Bytes xmp;
};
Bytes WithChunks(const Bytes& webp, const WebpChunks& chunks);

// An animation of the given frames, each at its (even) place on the canvas.
struct WebpFrame {
  WebpPicture picture;
  int x = 0;
  int y = 0;
};
Bytes MakeWebpAnimation(std::uint32_t canvasWidth, std::uint32_t canvasHeight,
                        const std::vector<WebpFrame>& frames, WebpKind kind);

}  // namespace decode_test
