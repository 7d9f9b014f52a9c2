// Where a decoder's rows go: delivered in order, top to bottom, as stored (not yet turned
// upright), 8-bit RGB, transparency composed over white. The scaler consumes them as they
// arrive, so no decoder needs the whole image in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus {

class RowSink {
 public:
  virtual ~RowSink() = default;

  // Called once, before any row: the size the rows make up (a decoder that shrinks while
  // decoding reports the reduced size) and the most rows it will ask Next for at once. A
  // status other than Ok ends the decode with it.
  virtual Status Begin(std::uint32_t width, std::uint32_t height, std::uint32_t bandRows) = 0;

  // Room for the next `count` rows (1 <= count <= bandRows), width * 3 bytes each and Stride()
  // bytes apart. Its contents are undefined: a decoder that may leave bytes unwritten clears
  // them first (FillWhite). Valid until Commit.
  virtual std::uint8_t* Next(std::uint32_t count) = 0;

  // The rows handed out by the last Next are complete. `decoded` says whether they hold pixels
  // of the file or only white because nothing of them could be decoded: a decode in which no
  // row was decoded fails, however many rows it delivered.
  virtual void Commit(bool decoded) = 0;

  virtual std::size_t Stride() const = 0;
};

inline void FillWhite(std::uint8_t* rows, std::uint32_t count, std::size_t stride,
                      std::size_t rowBytes) {
  for (std::uint32_t r = 0; r < count; ++r) std::memset(rows + r * stride, 0xFF, rowBytes);
}

// Hands a whole decoded image to the sink, row by row, for formats that cannot give rows in
// order (interlaced, run-length coded): `decoded` says whether any of it came from the file.
Status DeliverWhole(RowSink& sink, const RgbImage& image, bool decoded);

}  // namespace gdiplus
