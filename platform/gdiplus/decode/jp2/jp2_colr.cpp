/*
 * Finds the colr box inside jp2h and copies out its ICC bytes, returning an empty vector when a
 * check fails.
 */
#include "platform/gdiplus/decode/jp2/jp2_colr.h"

#include "platform/gdiplus/decode/jp2/jp2_boxes.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {

std::vector<std::uint8_t> ReadJp2Profile(const SourceFile& file) {
  std::vector<std::uint8_t> icc;
  Jp2Box header;
  Jp2Box colr;
  if (!FindJp2Box(file, 0, file.size(), "jp2h", header) ||
      !FindJp2Box(file, header.begin, header.end, "colr", colr) || colr.end - colr.begin < 3) {
    return icc;
  }
  std::uint8_t method = 0;
  if (file.ReadAt(colr.begin, &method, 1) != 1 || (method != 2 && method != 3)) return icc;
  // Three bytes (method, precedence, approximation) come before the profile: box contents of 563
  // bytes hold a profile of 560.
  const std::uint64_t size = colr.end - colr.begin - 3;
  if (size == 0 || size > limits::kMaxIccProfileBytes) return icc;
  icc.resize(static_cast<std::size_t>(size));
  // A short read gives no profile rather than a cut one.
  if (file.ReadAt(colr.begin + 3, icc.data(), icc.size()) != icc.size()) icc.clear();
  return icc;
}

}  // namespace gdiplus
