// HEIC and AVIF files made by the tests: HEIC with libheif's encoder (x265), AVIF with
// libavif's (aom), which can also write the rotation, mirroring and sequences libheif 1.15
// cannot.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tests/imaging/decode_test_support.h"

namespace decode_test {

enum class HeifCodec { kHevc, kAv1 };

struct Nclx {
  int primaries = 1;
  int transfer = 13;
  int matrix = 6;
  bool fullRange = true;
};

struct HeifSpec {
  HeifCodec codec = HeifCodec::kHevc;
  std::uint32_t width = 64;
  std::uint32_t height = 64;
  int bitDepth = 8;
  bool alpha = false;
  bool lossless = false;  // 4:4:4 RGB (identity matrix), quantiser 0
  // width * height RGBA samples in the bit depth's range; the alpha one is ignored unless
  // `alpha`.
  std::vector<std::uint16_t> rgba;
  std::optional<Nclx> nclx;
  Bytes icc;
  Bytes exif;  // a TIFF structure, byte-order mark first
  Bytes xmp;
  // AVIF only: irot's angle (quarter turns anticlockwise), imir's mode (0 top-bottom,
  // 1 left-right), and more frames after the first, each of one colour.
  int rotation = 0;
  int mirror = -1;
  std::vector<std::array<std::uint16_t, 4>> laterFrames;
  // AVIF only: the picture as a grid of this many columns and rows of equal cells (each at
  // least 64 x 64, as AVIF wants), instead of one frame.
  std::uint32_t gridColumns = 0;
  std::uint32_t gridRows = 0;
  // AVIF only: a clean aperture (clap) of this x, y, width and height, where width > 0.
  std::array<std::uint32_t, 4> crop{};
};

// The file, or nothing when the codec library could not write it (the test then fails).
Bytes MakeHeif(const HeifSpec& spec);

// The HEIC with its primary image's first NAL unit (the slice, for one x265 picture) cut to
// `keep` of its length, its length and the item's extent shortened to match: a stream that
// breaks off inside the picture, in a file that is otherwise whole. Nothing when the file's
// item locations are not as libheif writes them.
Bytes CutHevcSlice(const Bytes& heic, double keep);

// The file with the first two boxes inside its meta box swapped (hdlr, which libavif wants
// first, then comes second); nothing when meta is not found.
Bytes SwapFirstMetaBoxes(const Bytes& file);

// A HEIC grid put together from HEIC files of one picture each (MakeHeif's): `cells` names,
// row by row, which of `tiles` stands in each cell (an index may repeat); the output of
// width x height may leave the last column and row of tiles cut. `rotation` >= 0 adds irot.
// Nothing when a tile file is not as libheif writes it.
struct HeicGridSpec {
  std::vector<Bytes> tiles;
  std::vector<int> cells;
  std::uint32_t columns = 0;
  std::uint32_t rows = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int rotation = -1;
};
Bytes MakeHeicGrid(const HeicGridSpec& spec);

// RGBA samples of width * height pixels, each `colorAt(x, y)` scaled from 8 bits to `bitDepth`.
template <typename F>
std::vector<std::uint16_t> RgbaSamples(std::uint32_t width, std::uint32_t height, int bitDepth,
                                       F colorAt) {
  std::vector<std::uint16_t> out;
  const unsigned max = (1u << bitDepth) - 1;
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::array<int, 4> c = colorAt(x, y);
      for (int v : c) out.push_back(static_cast<std::uint16_t>((v * max + 127) / 255));
    }
  }
  return out;
}

}  // namespace decode_test
