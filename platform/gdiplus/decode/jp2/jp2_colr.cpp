#include "platform/gdiplus/decode/jp2/jp2_colr.h"

#include <cstring>

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

// Real files have a handful of boxes before and inside the header box.
constexpr int kMaxBoxes = 1024;

struct Box {
  std::uint64_t begin = 0;  // its contents
  std::uint64_t end = 0;
  char type[4] = {};
};

// The box at `at` within [at, limit): false when its header does not fit or it runs past.
bool ReadBox(const SourceFile& file, std::uint64_t at, std::uint64_t limit, Box& box) {
  std::uint8_t header[16];
  if (at + 8 > limit || file.ReadAt(at, header, 8) != 8) return false;
  std::uint64_t length = U32BigEndian(header);
  std::uint64_t headerBytes = 8;
  if (length == 1) {  // a 64-bit length follows
    if (at + 16 > limit || file.ReadAt(at + 8, header + 8, 8) != 8) return false;
    length = std::uint64_t{U32BigEndian(header + 8)} << 32 | U32BigEndian(header + 12);
    headerBytes = 16;
  } else if (length == 0) {  // to the end of its parent
    length = limit - at;
  }
  if (length < headerBytes || length > limit - at) return false;
  std::memcpy(box.type, header + 4, 4);
  box.begin = at + headerBytes;
  box.end = at + length;
  return true;
}

// The first box of `type` among those in [at, limit).
bool FindBox(const SourceFile& file, std::uint64_t at, std::uint64_t limit, const char* type,
             Box& found) {
  for (int i = 0; i < kMaxBoxes && at < limit; ++i) {
    Box box;
    if (!ReadBox(file, at, limit, box)) return false;
    if (std::memcmp(box.type, type, 4) == 0) {
      found = box;
      return true;
    }
    at = box.end;
  }
  return false;
}

}  // namespace

std::vector<std::uint8_t> ReadJp2Profile(const SourceFile& file) {
  std::vector<std::uint8_t> icc;
  Box header;
  Box colr;
  if (!FindBox(file, 0, file.size(), "jp2h", header) ||
      !FindBox(file, header.begin, header.end, "colr", colr) || colr.end - colr.begin < 3) {
    return icc;
  }
  std::uint8_t method = 0;
  if (file.ReadAt(colr.begin, &method, 1) != 1 || (method != 2 && method != 3)) return icc;
  const std::uint64_t size = colr.end - colr.begin - 3;
  if (size == 0 || size > limits::kMaxIccProfileBytes) return icc;
  icc.resize(static_cast<std::size_t>(size));
  if (file.ReadAt(colr.begin + 3, icc.data(), icc.size()) != icc.size()) icc.clear();
  return icc;
}

}  // namespace gdiplus
