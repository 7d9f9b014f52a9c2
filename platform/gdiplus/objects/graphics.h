// A drawing context on a bitmap. It shares the bitmap's surface, so it stays safe to use
// (and to delete) whatever order the caller releases things in.
#pragma once

#include <memory>

#include "platform/gdiplus/objects/bitmap.h"

namespace gdiplus {

class Graphics final : public GpGraphics {
 public:
  explicit Graphics(std::shared_ptr<Surface> target) : target_(std::move(target)) {}

  Surface& target() { return *target_; }
  InterpolationMode interpolation = InterpolationModeDefault;

 private:
  std::shared_ptr<Surface> target_;
};

}  // namespace gdiplus
