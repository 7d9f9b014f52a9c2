// Source rows as the streaming scaler reads them: top to bottom, each window of rows
// contiguous in memory, the rows above a window given back once no later output needs them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdiplus/gdiplus.h"

namespace gdiplus::scale {

class RowSource {
 public:
  virtual ~RowSource() = default;

  // Rows first .. first + count - 1, Stride() bytes apart, valid until the next call. Null
  // when they will never come (the decode failed or was stopped). `count` is at most the
  // window the source was sized for, and `first` never goes below what was released.
  virtual const std::uint8_t* Rows(std::uint32_t first, std::uint32_t count) = 0;

  // Rows above `first` will not be asked for again.
  virtual void Release(std::uint32_t first) = 0;

  virtual std::size_t Stride() const = 0;

  // Why Rows gave null: the decode's own status once it is known, GenericError before.
  virtual Status Failure() const { return GenericError; }
};

}  // namespace gdiplus::scale
