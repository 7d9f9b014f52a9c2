// JPEG XL files made by the tests with libjxl's encoder, so each case states what its file
// holds: lossy or lossless, grey or colour, alpha, orientation, colour encoding, animation
// frames, Exif and xml boxes.
#pragma once

#include <cstdint>
#include <vector>

#include "tests/imaging/decode_test_support.h"

namespace decode_test {

enum class JxlColour { kSrgb, kDisplayP3, kLinearSrgb };

struct JxlSpec {
  std::uint32_t width = 4;
  std::uint32_t height = 4;
  unsigned channels = 3;  // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
  bool lossless = true;
  int orientation = 1;
  JxlColour colour = JxlColour::kSrgb;
  std::vector<Bytes> frames;  // 8-bit samples, rows top to bottom; two or more: an animation
  Bytes exifBox;              // contents of an "Exif" box, its 4-byte offset included
  Bytes xmlBox;
  Bytes icc;  // instead of `colour`
};

// A file of the given frames; an animation's frames last a tick each.
Bytes MakeJxl(const JxlSpec& spec);

}  // namespace decode_test
