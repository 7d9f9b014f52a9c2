#include "platform/gdiplus/decode/jxl/jxl_rows.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace gdiplus {
namespace {

// libjxl's samples are 0-1 (a wide-gamut or HDR picture's may lie outside): clamped, then
// rounded to nearest.
std::uint8_t ToByte(float v) {
  const float scaled = v * 255.0f + 0.5f;
  if (!(scaled > 0.0f)) return 0;  // NaN too
  if (scaled >= 255.0f) return 255;
  return static_cast<std::uint8_t>(scaled);
}

void ToRgbOverWhite(const float* in, std::uint8_t* out, std::size_t count, bool alpha) {
  if (!alpha) {
    for (std::size_t i = 0; i < count * 3; ++i) out[i] = ToByte(in[i]);
    return;
  }
  for (std::size_t i = 0; i < count; ++i, in += 4, out += 3) {
    const float a = std::clamp(in[3], 0.0f, 1.0f);
    for (int c = 0; c < 3; ++c) out[c] = ToByte(std::clamp(in[c], 0.0f, 1.0f) * a + (1.0f - a));
  }
}

}  // namespace

JxlRows::JxlRows(RowSink& sink, std::uint32_t width, std::uint32_t height, bool alpha)
    : sink_(sink), width_(width), height_(height), alpha_(alpha), rows_(height), filled_(height) {}

void JxlRows::Callback(void* self, std::size_t x, std::size_t y, std::size_t count,
                       const void* pixels) {
  static_cast<JxlRows*>(self)->Put(x, y, count, static_cast<const float*>(pixels));
}

// The first run of a row to arrive takes a row from the pool; a run of the same row arriving
// on another thread meanwhile waits for it here.
std::uint8_t* JxlRows::RowFor(std::uint32_t y) {
  if (std::uint8_t* row = rows_[y].load(std::memory_order_acquire)) return row;
  std::lock_guard lock(poolMutex_);
  if (std::uint8_t* row = rows_[y].load(std::memory_order_acquire)) return row;
  const std::size_t rowBytes = std::size_t{width_} * 3;
  if (free_.empty()) {
    try {
      owned_.push_back(std::make_unique<std::uint8_t[]>(rowBytes));
      free_.push_back(owned_.back().get());
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
  }
  std::uint8_t* row = free_.back();
  free_.pop_back();
  std::memset(row, 0xFF, rowBytes);
  rows_[y].store(row, std::memory_order_release);
  peakHeld_ = std::max(peakHeld_, ++held_);
  return row;
}

void JxlRows::Put(std::size_t x, std::size_t y, std::size_t count, const float* pixels) {
  if (y >= height_ || x >= width_ || count > width_ - x) return;
  if (failed_.load(std::memory_order_relaxed) || stopped_.load(std::memory_order_relaxed)) return;
  std::uint8_t* row = RowFor(static_cast<std::uint32_t>(y));
  if (row == nullptr) {
    failed_.store(true);
    return;
  }
  // The runs of one row never overlap, so threads fill their parts of it side by side.
  ToRgbOverWhite(pixels, row + x * 3, count, alpha_);
  // Sequentially consistent, with the deliverer's store of next_ and load of filled_: one of
  // the two sees the other, so a complete row is never left waiting for the end.
  const std::uint32_t filled =
      filled_[y].fetch_add(static_cast<std::uint32_t>(count)) + static_cast<std::uint32_t>(count);
  if (filled >= width_ && y == next_.load()) DeliverComplete();
}

void JxlRows::DeliverComplete() {
  // A row completed by another thread while this one delivered is picked up by the check
  // after the unlock: either that thread got the lock, or this one sees the row.
  for (;;) {
    if (!deliverMutex_.try_lock()) return;
    std::uint32_t y = next_.load();
    while (!stopped_.load() && y < height_ && filled_[y].load() >= width_) {
      Deliver(y, true);
      y = next_.load();
    }
    deliverMutex_.unlock();
    if (stopped_.load() || y >= height_ || filled_[y].load() < width_) {
      return;
    }
  }
}

void JxlRows::Deliver(std::uint32_t y, bool decoded) {
  std::uint8_t* out = sink_.Next(1);
  if (out == nullptr) {
    stopped_.store(true);
    return;
  }
  const std::size_t rowBytes = std::size_t{width_} * 3;
  if (std::uint8_t* row = rows_[y].load(std::memory_order_acquire)) {
    std::memcpy(out, row, rowBytes);
    rows_[y].store(nullptr, std::memory_order_relaxed);
    std::lock_guard lock(poolMutex_);
    free_.push_back(row);
    --held_;
  } else {
    std::memset(out, 0xFF, rowBytes);
  }
  sink_.Commit(decoded);
  next_.store(y + 1);
}

void JxlRows::DeliverBegun() {
  std::lock_guard lock(deliverMutex_);
  std::uint32_t last = height_;
  while (last > next_ && rows_[last - 1].load() == nullptr) --last;
  for (std::uint32_t y = next_; y < last && !stopped_.load(); y = next_) {
    Deliver(y, rows_[y].load() != nullptr);
  }
}

bool JxlRows::failed() const { return failed_.load(); }

std::uint32_t JxlRows::peakRows() const {
  std::lock_guard lock(poolMutex_);
  return peakHeld_;
}

}  // namespace gdiplus
