// libjxl's pixels, put together into 8-bit RGB rows over white for the sink. Its image-out callback
// hands over runs of one row at a time, group by group (256 x 256 pixels, or more for modular
// images), in whatever order its threads finish them; the sink takes whole rows, top to bottom.
// Rows are held from their first pixel until every row above them has gone, so what is held is
// about one band of groups, never the image.
#pragma once

#include <jxl/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdiplus/decode/row_sink.h"

namespace gdiplus {

class JxlRows {
 public:
  // The pixels come as RGB or (with `alpha`) RGBA floats: libjxl 0.7 streams only those
  // (other formats it decodes into a whole image first, 12 bytes a pixel, and then calls back).
  static constexpr JxlDataType kType = JXL_TYPE_FLOAT;
  JxlRows(RowSink& sink, std::uint32_t width, std::uint32_t height, bool alpha);

  // libjxl's image-out callback: `count` pixels of row y from column x. Safe from several
  // threads at once. A row that cannot be had (out of memory) is a failure (failed()).
  static void Callback(void* self, std::size_t x, std::size_t y, std::size_t count,
                       const void* pixels);

  // After the data ran out: the rows begun go on as they are (white where nothing came), the
  // rows between them white and not decoded; below the last begun row the sink pads.
  void DeliverBegun();

  bool failed() const;
  // The most rows held at once so far.
  std::uint32_t peakRows() const;

 private:
  void Put(std::size_t x, std::size_t y, std::size_t count, const float* pixels);
  std::uint8_t* RowFor(std::uint32_t y);
  // Hands on the complete rows at the top. One thread at a time does it, the others go back
  // to decoding: only the thread delivering may wait for the sink to take a row.
  void DeliverComplete();
  void Deliver(std::uint32_t y, bool decoded);  // under deliverMutex_

  RowSink& sink_;
  const std::uint32_t width_;
  const std::uint32_t height_;
  const bool alpha_;
  std::vector<std::atomic<std::uint8_t*>> rows_;    // the row being put together, by y
  std::vector<std::atomic<std::uint32_t>> filled_;  // pixels of row y that have arrived
  mutable std::mutex poolMutex_;
  std::vector<std::unique_ptr<std::uint8_t[]>> owned_;
  std::vector<std::uint8_t*> free_;  // rows handed on, ready for reuse
  std::uint32_t held_ = 0;
  std::uint32_t peakHeld_ = 0;
  std::mutex deliverMutex_;
  std::atomic<std::uint32_t> next_{0};  // the first row not yet handed on
  std::atomic<bool> failed_{false};
  std::atomic<bool> stopped_{false};  // the sink took no more rows
};

}  // namespace gdiplus
