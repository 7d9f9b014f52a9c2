/*
 * Reads both headers in one 138-byte block, accepts just a V5 header marked as embedding a
 * profile, and allocates the profile only after its length and position pass; each failure returns
 * an empty vector.
 */
#include "platform/gdiplus/decode/bmp/bmp_icc.h"

#include <new>

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kV5HeaderBytes = 124;
constexpr std::size_t kCsTypeAt = 56;
constexpr std::size_t kProfileOffsetAt = 112;
constexpr std::size_t kProfileSizeAt = 116;
constexpr std::uint32_t kProfileEmbedded = 0x4D424544;  // 'MBED'

std::uint32_t U32(const std::uint8_t* p) { return U32LittleEndian(p); }

}  // namespace

std::vector<std::uint8_t> ReadBmpIccProfile(SourceFile& file) {
  std::uint8_t head[kFileHeaderBytes + kV5HeaderBytes] = {};
  if (file.ReadAt(0, head, sizeof head) != sizeof head) return {};
  const std::uint8_t* info = head + kFileHeaderBytes;
  if (U32(info) != kV5HeaderBytes || U32(info + kCsTypeAt) != kProfileEmbedded) return {};
  // A stored offset of 124 gives file position 138, directly behind the headers. The sum is
  // 64-bit, so a huge stored offset cannot wrap round and pass the size check below.
  const std::uint64_t offset = kFileHeaderBytes + std::uint64_t{U32(info + kProfileOffsetAt)};
  const std::uint32_t bytes = U32(info + kProfileSizeAt);
  if (bytes == 0 || bytes > limits::kMaxIccProfileBytes || offset + bytes > file.size()) return {};
  std::vector<std::uint8_t> icc(bytes);
  if (file.ReadAt(offset, icc.data(), bytes) != bytes) return {};
  return icc;
}

}  // namespace gdiplus
