// Where libwebp's decoded rows go: the sink's rows, with the picture placed on its canvas (the
// first frame of an animation may cover only part of it), white around it, transparency
// composed over white.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdiplus/decode/row_sink.h"

namespace gdiplus {

struct CanvasPlacement {
  std::uint32_t canvasWidth = 0;
  std::uint32_t canvasHeight = 0;
  std::uint32_t x = 0;  // the picture's place and size on the canvas, inside it
  std::uint32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class CanvasRows {
 public:
  // The sink has begun at the canvas's size; `rgba` says the picture's rows are RGBA, not RGB.
  CanvasRows(RowSink& sink, const CanvasPlacement& placement, bool rgba)
      : sink_(sink), placement_(placement), rgba_(rgba) {}

  // The picture's rows up to `ready` (0 = its top) are decoded in `pixels`, `stride` bytes
  // apart: hands on those not handed on yet, with the canvas above the picture before its
  // first row. The canvas's rows count as the file's only once the picture's begin.
  void Deliver(const std::uint8_t* pixels, std::size_t stride, std::uint32_t ready);
  // The picture is complete: the canvas below it.
  void FinishCanvas();
  // The sink gave no more room: nothing more is to be delivered.
  bool stopped() const { return stopped_; }

 private:
  std::uint8_t* NextRow();

  RowSink& sink_;
  CanvasPlacement placement_;
  bool rgba_;
  bool stopped_ = false;
  bool above_ = false;           // the canvas rows above the picture are delivered
  std::uint32_t delivered_ = 0;  // of the picture's rows
};

}  // namespace gdiplus
