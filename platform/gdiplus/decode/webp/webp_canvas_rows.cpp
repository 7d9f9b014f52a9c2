/*
 * Builds full canvas rows, three bytes a pixel, and commits them to the sink from top to bottom.
 * Deliver can be called again as decoding advances, since delivered_ keeps its place; FinishCanvas
 * comes last. Once the sink returns a null row, stopped_ stays set and no further row is
 * requested.
 */
#include "platform/gdiplus/decode/webp/webp_canvas_rows.h"

#include <algorithm>
#include <cstring>

#include "platform/gdiplus/decode/composite.h"

namespace gdiplus {

std::uint8_t* CanvasRows::NextRow() {
  if (stopped_) return nullptr;
  std::uint8_t* row = sink_.Next(1);
  stopped_ = row == nullptr;
  return row;
}

void CanvasRows::Deliver(const std::uint8_t* pixels, std::size_t stride, std::uint32_t ready) {
  const std::size_t canvasBytes = std::size_t{placement_.canvasWidth} * 3;
  ready = std::min(ready, placement_.height);
  if (!above_ && ready > delivered_) {
    for (std::uint32_t y = 0; y < placement_.y; ++y) {
      std::uint8_t* row = NextRow();
      if (row == nullptr) return;
      FillWhite(row, 1, 0, canvasBytes);
      sink_.Commit(true);
    }
    above_ = true;
  }
  // Equal widths leave no margin, so the white fill can be skipped. With canvas width 100, x 10
  // and width 50, bytes 30 to 179 are overwritten and the rest stay white.
  const bool covers = placement_.width == placement_.canvasWidth;
  for (; delivered_ < ready; ++delivered_) {
    std::uint8_t* row = NextRow();
    if (row == nullptr) return;
    if (!covers) FillWhite(row, 1, 0, canvasBytes);
    // Indexed from the picture's top, so pixels must point at row 0 on every call.
    const std::uint8_t* in = pixels + delivered_ * stride;
    std::uint8_t* out = row + std::size_t{placement_.x} * 3;
    if (rgba_) {
      for (std::uint32_t x = 0; x < placement_.width; ++x, in += 4, out += 3) {
        out[0] = OverWhite(in[0], in[3]);
        out[1] = OverWhite(in[1], in[3]);
        out[2] = OverWhite(in[2], in[3]);
      }
    } else {
      std::memcpy(out, in, std::size_t{placement_.width} * 3);
    }
    sink_.Commit(true);
  }
}

void CanvasRows::FinishCanvas() {
  // An incomplete picture gets no canvas below it.
  if (delivered_ < placement_.height) return;
  const std::size_t canvasBytes = std::size_t{placement_.canvasWidth} * 3;
  for (std::uint32_t y = placement_.y + placement_.height; y < placement_.canvasHeight; ++y) {
    std::uint8_t* row = NextRow();
    if (row == nullptr) return;
    FillWhite(row, 1, 0, canvasBytes);
    sink_.Commit(true);
  }
}

}  // namespace gdiplus
