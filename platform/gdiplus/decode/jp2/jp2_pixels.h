// Decoded JPEG 2000 components as 8-bit RGB over white: grey, RGB, sYCC (a bare codestream's
// subsampled three components are taken as it, as OpenJPEG's own tools do) or CMYK, with an
// opacity channel (plain or premultiplied, as the cdef box says) composed over white. Samples
// of any precision and sign are scaled to 8 bits, rounded to nearest; components sampled more
// coarsely than the first are read at the nearest sample.
#pragma once

#include <openjpeg.h>

#include <cstdint>
#include <vector>

namespace gdiplus {

enum class Jp2Colour { Grey, Rgb, Ycc, Cmyk };

struct Jp2Channels {
  Jp2Colour colour = Jp2Colour::Rgb;
  int colourCount = 3;
  int alpha = -1;  // the opacity component, or none
  bool premultiplied = false;
};

// How the components of a decoded image are read; `valid` is false for an image that gives no
// picture (no components, or colour components of other sizes than it can map).
struct Jp2Reading {
  bool valid = false;
  Jp2Channels channels;
};
Jp2Reading ReadingOf(const opj_image_t& image);

// The rows of one decoded band, in the first component's grid.
class Jp2BandRows {
 public:
  Jp2BandRows(const opj_image_t& band, const Jp2Channels& channels);

  std::uint32_t x0() const { return x0_; }
  std::uint32_t y0() const { return y0_; }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  // Row `y` of the band (0 = its first) as width() RGB pixels.
  void Row(std::uint32_t y, std::uint8_t* rgb) const;

 private:
  struct Plane {
    const OPJ_INT32* data = nullptr;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t x0 = 0;
    std::uint32_t y0 = 0;
    std::uint32_t dx = 1;  // relative to the first component
    std::uint32_t dy = 1;
    float offset = 0;                   // added to a sample before scaling (signed samples)
    float scale = 1;                    // to 0-255
    std::vector<std::uint32_t> column;  // the plane's column for each of the band's
  };

  float Sample(const Plane& plane, std::uint32_t row, std::uint32_t x) const;
  std::uint32_t PlaneRow(const Plane& plane, std::uint32_t y) const;

  Jp2Channels channels_;
  std::vector<Plane> planes_;  // colour components, then alpha if any
  std::uint32_t x0_ = 0;
  std::uint32_t y0_ = 0;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
};

}  // namespace gdiplus
