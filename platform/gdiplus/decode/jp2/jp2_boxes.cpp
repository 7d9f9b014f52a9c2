#include "platform/gdiplus/decode/jp2/jp2_boxes.h"

#include <cstring>

#include "platform/gdiplus/byte_order.h"

namespace gdiplus {
namespace {

// Real files have a handful of boxes before and inside the header box.
constexpr int kMaxBoxes = 1024;

// The box at `at` within [at, limit): false when its header does not fit or it runs past.
bool ReadBox(const SourceFile& file, std::uint64_t at, std::uint64_t limit, Jp2Box& box) {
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

}  // namespace

bool FindJp2Box(const SourceFile& file, std::uint64_t at, std::uint64_t limit, const char* type,
                Jp2Box& found) {
  for (int i = 0; i < kMaxBoxes && at < limit; ++i) {
    Jp2Box box;
    if (!ReadBox(file, at, limit, box)) return false;
    if (std::memcmp(box.type, type, 4) == 0) {
      found = box;
      return true;
    }
    at = box.end;
  }
  return false;
}

}  // namespace gdiplus
