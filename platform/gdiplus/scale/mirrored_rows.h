// A ring of rows in which any run of up to `capacity` consecutive rows is contiguous: every
// slot is kept twice, at s and at s + capacity, so the vertical step can read a window with
// one stride whatever slot it starts at, and a band of rows can be written in one piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gdiplus::scale {

class MirroredRows {
 public:
  MirroredRows(std::uint32_t capacity, std::size_t rowBytes)
      : capacity_(capacity), rowBytes_(rowBytes), storage_(2 * std::size_t{capacity} * rowBytes) {}

  std::uint32_t capacity() const { return capacity_; }
  std::size_t stride() const { return rowBytes_; }

  // Where row `row` (and the count - 1 after it, count <= capacity) live, contiguously.
  std::uint8_t* At(std::uint32_t row) { return storage_.data() + (row % capacity_) * rowBytes_; }

  // Copies rows first .. first + count - 1, written through At(first), into their twins.
  void Mirror(std::uint32_t first, std::uint32_t count) {
    for (std::uint32_t r = 0; r < count; ++r) {
      const std::size_t slot = (first % capacity_) + r;  // < 2 * capacity
      const std::size_t twin = slot < capacity_ ? slot + capacity_ : slot - capacity_;
      std::memcpy(storage_.data() + twin * rowBytes_, storage_.data() + slot * rowBytes_,
                  rowBytes_);
    }
  }

 private:
  std::uint32_t capacity_;
  std::size_t rowBytes_;
  std::vector<std::uint8_t> storage_;
};

}  // namespace gdiplus::scale
