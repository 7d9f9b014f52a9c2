// Drawing a loaded image, as one object: the source's orientation read from the table as the
// stored axes, its decoder on a thread of its own handing rows through a RowPipe to the
// streaming scaler on the calling thread (or, for a source whose rows can be read in any
// order, several threads each scaling a share of the output), then the turn and placement of
// what a source stored turned made. Every thread is joined before Run returns. The source is
// never held whole, and what a turned source makes is only the visible part of the target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/orientation.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus {

namespace scale {
class StreamingScaler;
}

// What one drawing held at most beside its target: what bounds its memory.
struct DrawingFootprint {
  std::uint32_t ringRows = 0;      // source rows held at once, over every thread
  std::size_t storedBytes = 0;     // the scaled result of a turned source, before its turn
  std::uint64_t tableEntries = 0;  // the scaler's coefficient entries, both axes
};

class Drawing {
 public:
  // The upright image of `decoder` scaled to width x height with its top-left corner at
  // (left, top) of `target`, clipped to it.
  Drawing(Decoder& decoder, RgbImage& target, std::int64_t left, std::int64_t top,
          std::uint32_t width, std::uint32_t height);
  ~Drawing();
  Drawing(const Drawing&) = delete;
  Drawing& operator=(const Drawing&) = delete;

  // Draws. A failure may leave part of the target drawn; the status says why: the decode's
  // own, GenericError when not one row came from the file, OutOfMemory. Throws
  // std::bad_alloc when memory runs out on the calling thread.
  Status Run();

  const DrawingFootprint& footprint() const { return footprint_; }

 private:
  Status RunShares(std::unique_ptr<RowReader> first, unsigned shares);
  Status RunPiped();
  Status TurnAndPlace();
  void CreateScaler(std::uint32_t sourceWidth, std::uint32_t sourceHeight);

  Decoder& decoder_;
  RgbImage& target_;
  std::int64_t left_;
  std::int64_t top_;
  std::uint32_t width_;
  std::uint32_t height_;
  StoredAxes axes_;
  std::unique_ptr<scale::StreamingScaler> scaler_;
  DrawingFootprint footprint_;
};

// Drawing(...).Run().
Status DrawStreamed(Decoder& decoder, RgbImage& target, std::int64_t left, std::int64_t top,
                    std::uint32_t width, std::uint32_t height);

}  // namespace gdiplus
