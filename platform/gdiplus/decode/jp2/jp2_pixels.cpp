/*
 * Turns the integer component planes of a decoded JPEG 2000 image into 8-bit RGB rows. ReadingOf
 * first decides from the component headers which planes are colour and which is opacity, and the
 * resulting channels are passed to Jp2BandRows. Its constructor precomputes an offset, a scale and
 * a column map for each plane, so that Row only looks up, converts and composes. The planes borrow
 * the band's sample pointers, so the band must outlive the object.
 */
#include "platform/gdiplus/decode/jp2/jp2_pixels.h"

#include <algorithm>
#include <cmath>

namespace gdiplus {
namespace {

// The clamp comes before the half is added, so 255 becomes 255.5 and truncates to 255 instead of
// overflowing the byte.
std::uint8_t To8(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); }

}  // namespace

// Settles opacity first, then the colour model from what remains, then checks that the planes
// needed exist. Every early return leaves `valid` false.
Jp2Reading ReadingOf(const opj_image_t& image) {
  Jp2Reading reading;
  const int count = static_cast<int>(image.numcomps);
  if (count == 0 || image.comps == nullptr) return reading;
  Jp2Channels& ch = reading.channels;
  for (int c = 0; c < count; ++c) {
    // Only the first component marked as opacity counts; a later one cannot replace it.
    if (image.comps[c].alpha != 0 && ch.alpha < 0) {
      ch.alpha = c;
      ch.premultiplied = image.comps[c].alpha == 2;  // cdef type 2: premultiplied opacity
    }
  }
  const int colours = count - (ch.alpha >= 0 ? 1 : 0);
  // Fewer than three colours cannot make RGB, so two components without marked opacity are read as
  // grey, and the second then becomes opacity below.
  if (image.color_space == OPJ_CLRSPC_GRAY || colours < 3) {
    ch.colour = Jp2Colour::Grey;
    ch.colourCount = 1;
  } else if (image.color_space == OPJ_CLRSPC_CMYK && colours >= 4) {
    ch.colour = Jp2Colour::Cmyk;
    ch.colourCount = 4;
  } else {
    const bool subsampled =
        image.comps[1].dx > image.comps[0].dx || image.comps[1].dy > image.comps[0].dy;
    const bool ycc = image.color_space == OPJ_CLRSPC_SYCC || image.color_space == OPJ_CLRSPC_EYCC ||
                     (image.color_space == OPJ_CLRSPC_UNSPECIFIED && subsampled);
    ch.colour = ycc ? Jp2Colour::Ycc : Jp2Colour::Rgb;
    ch.colourCount = 3;
  }
  // Without a cdef box the component after the colours is taken as opacity, as writers put it.
  if (ch.alpha < 0 && count > ch.colourCount && ch.colour != Jp2Colour::Cmyk &&
      count == ch.colourCount + 1) {
    ch.alpha = ch.colourCount;
  }
  // The colour components are the first ones, the opacity among or after them.
  int seen = 0;
  for (int c = 0; c < count && seen < ch.colourCount; ++c) {
    if (c != ch.alpha) ++seen;
  }
  // Fails when a lone component is itself marked as opacity: grey needs one colour and none is
  // left.
  if (seen < ch.colourCount) return reading;
  for (int c = 0; c < count; ++c) {
    const opj_image_comp_t& comp = image.comps[c];
    // Planes past those that are read may lack data, but a zero step or an unusable precision in
    // any component refuses the image.
    if (comp.data == nullptr && (c <= ch.colourCount || c == ch.alpha)) return reading;
    if (comp.dx == 0 || comp.dy == 0 || comp.prec == 0 || comp.prec > 31) return reading;
  }
  reading.valid = true;
  return reading;
}

// Expects channels from a reading that was valid: comps[0] is used unchecked, and a precision of 0
// would make the scale divide by zero.
Jp2BandRows::Jp2BandRows(const opj_image_t& band, const Jp2Channels& channels)
    : channels_(channels) {
  // A decoded area's origin is on its component's full-resolution grid, its size reduced.
  auto reduced = [](std::uint32_t v, std::uint32_t factor) {
    // Divides by 2^factor rounding up, in 64 bits so that the addition cannot wrap: 5 at factor 1
    // gives (5 + 1) >> 1 = 3.
    return static_cast<std::uint32_t>((std::uint64_t{v} + (std::uint64_t{1} << factor) - 1) >>
                                      factor);
  };
  const opj_image_comp_t& first = band.comps[0];
  x0_ = reduced(first.x0, first.factor);
  y0_ = reduced(first.y0, first.factor);
  width_ = first.w;
  height_ = first.h;
  std::vector<int> order;
  for (int c = 0;
       c < static_cast<int>(band.numcomps) && static_cast<int>(order.size()) < channels.colourCount;
       ++c) {
    if (c != channels.alpha) order.push_back(c);
  }
  // Opacity goes last wherever it stood in the file, so Row finds it at planes_[colourCount].
  if (channels.alpha >= 0) order.push_back(channels.alpha);
  for (int c : order) {
    const opj_image_comp_t& comp = band.comps[c];
    Plane plane;
    plane.data = comp.data;
    plane.width = comp.w;
    plane.height = comp.h;
    plane.x0 = reduced(comp.x0, comp.factor);
    plane.y0 = reduced(comp.y0, comp.factor);
    // Steps are taken relative to the first component, and at least 1 because they are divisors
    // below.
    plane.dx = std::max(1u, comp.dx / std::max(1u, first.dx));
    plane.dy = std::max(1u, comp.dy / std::max(1u, first.dy));
    const double max = std::ldexp(1.0, static_cast<int>(comp.prec)) - 1;
    // Signed samples are shifted to start at 0: at 8 bits, -128 + 128 = 0. The scale then maps the
    // largest value to 255, so 12-bit samples are multiplied by 255 / 4095.
    plane.offset =
        comp.sgnd != 0 ? static_cast<float>(std::ldexp(1.0, static_cast<int>(comp.prec) - 1)) : 0;
    plane.scale = static_cast<float>(255.0 / max);
    plane.column.resize(width_);
    for (std::uint32_t x = 0; x < width_; ++x) {
      // Band column to plane column, held inside the plane at both ends. With x0_ = 3, a step of 2
      // and the plane starting at 2, columns 0 to 3 give grid positions 1, 2, 2, 3 and so plane
      // columns 0, 0, 0, 1. The inner min keeps the unsigned subtraction from wrapping.
      const std::uint32_t at = (x0_ + x) / plane.dx;
      plane.column[x] =
          plane.width == 0 ? 0 : std::min(at - std::min(at, plane.x0), plane.width - 1);
    }
    planes_.push_back(std::move(plane));
  }
}

// The same mapping as the column table, done once per row; a `y` past the plane's end repeats its
// last row.
std::uint32_t Jp2BandRows::PlaneRow(const Plane& plane, std::uint32_t y) const {
  const std::uint32_t at = (y0_ + y) / plane.dy;
  return plane.height == 0 ? 0 : std::min(at - std::min(at, plane.y0), plane.height - 1);
}

float Jp2BandRows::Sample(const Plane& plane, std::uint32_t row, std::uint32_t x) const {
  if (plane.width == 0 || plane.height == 0) return 0;
  const OPJ_INT32 v = plane.data[std::size_t{row} * plane.width + plane.column[x]];
  return (static_cast<float>(v) + plane.offset) * plane.scale;
}

// Writes 3 * width() bytes to `rgb`. Values stay in float and may leave 0-255 until To8 clamps
// them.
void Jp2BandRows::Row(std::uint32_t y, std::uint8_t* rgb) const {
  // Four inks and opacity are the most planes there can be.
  std::uint32_t rows[5] = {};
  for (std::size_t p = 0; p < planes_.size(); ++p) rows[p] = PlaneRow(planes_[p], y);
  const int colours = channels_.colourCount;
  const bool alpha = channels_.alpha >= 0;
  for (std::uint32_t x = 0; x < width_; ++x) {
    float r = 0;
    float g = 0;
    float b = 0;
    switch (channels_.colour) {
      case Jp2Colour::Grey:
        r = g = b = Sample(planes_[0], rows[0], x);
        break;
      case Jp2Colour::Rgb:
        r = Sample(planes_[0], rows[0], x);
        g = Sample(planes_[1], rows[1], x);
        b = Sample(planes_[2], rows[2], x);
        break;
      case Jp2Colour::Ycc: {
        // sYCC: full-range BT.601.
        const float luma = Sample(planes_[0], rows[0], x);
        const float cb = Sample(planes_[1], rows[1], x) - 128.0f;
        const float cr = Sample(planes_[2], rows[2], x) - 128.0f;
        r = luma + 1.402f * cr;
        g = luma - 0.344136f * cb - 0.714136f * cr;
        b = luma + 1.772f * cb;
        break;
      }
      case Jp2Colour::Cmyk: {
        // Ink amounts, 0 for none; without a profile each ink takes its share of white.
        const float k = 1 - Sample(planes_[3], rows[3], x) / 255.0f;
        r = (255 - Sample(planes_[0], rows[0], x)) * k;
        g = (255 - Sample(planes_[1], rows[1], x)) * k;
        b = (255 - Sample(planes_[2], rows[2], x)) * k;
        break;
      }
    }
    if (alpha) {
      const float a = std::clamp(Sample(planes_[colours], rows[colours], x), 0.0f, 255.0f);
      // White shows through by what opacity leaves. At a = 51, a plain 100 gives 100 * 51 / 255 +
      // 204 = 224; a premultiplied sample already holds the 20, so only the 204 is added.
      const float white = 255 - a;
      if (channels_.premultiplied) {
        r += white;
        g += white;
        b += white;
      } else {
        r = r * a / 255 + white;
        g = g * a / 255 + white;
        b = b * a / 255 + white;
      }
    }
    rgb[0] = To8(r);
    rgb[1] = To8(g);
    rgb[2] = To8(b);
    rgb += 3;
  }
}

}  // namespace gdiplus
