// Which part of a drawing lands inside its target: a drawing may hang over any edge, and only
// what is visible is computed.
#pragma once

#include <algorithm>
#include <cstdint>

namespace gdiplus::scale {

// The part [begin, end) of a drawn span of `size` pixels at `offset` that lands inside a
// target of `limit` pixels, in the span's own coordinates.
struct Span {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  bool empty() const { return begin >= end; }
};

inline Span Visible(std::int64_t offset, std::uint32_t size, std::uint32_t limit) {
  const std::int64_t begin = std::max<std::int64_t>(0, -offset);
  const std::int64_t end = std::min<std::int64_t>(size, static_cast<std::int64_t>(limit) - offset);
  if (begin >= end) return {};
  return {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
}

}  // namespace gdiplus::scale
