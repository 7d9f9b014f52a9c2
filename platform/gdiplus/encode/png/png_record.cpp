#include "platform/gdiplus/encode/png/png_record.h"

#include <new>
#include <vector>

#include "platform/gdiplus/encode/png/png_idat_stream.h"

namespace gdiplus::png {
namespace {

// The keyword, its zero, the compression flag and method (0, 0: plain text), an empty
// language tag and an empty translated keyword, each with its zero.
constexpr char kXmpKeyword[] = "XML:com.adobe.xmp";
constexpr std::uint8_t kAfterKeyword[] = {0, 0, 0, 0, 0};
// A chunk's length is 31 bits.
constexpr std::size_t kMaxChunkBytes = 0x7FFFFFFF;

}  // namespace

Status WriteRecordChunks(ByteSink& sink, const Carried& carried) {
  if (!carried.exif.empty() && carried.exif.size() <= kMaxChunkBytes) {
    if (const Status written = WriteChunk(sink, "eXIf", carried.exif.data(),
                                          static_cast<std::uint32_t>(carried.exif.size()));
        written != Ok) {
      return written;
    }
  }
  if (carried.xmp.empty() || carried.xmp.size() > kMaxChunkBytes - sizeof kXmpKeyword - 4) {
    return Ok;
  }
  std::vector<std::uint8_t> itxt;
  try {
    itxt.reserve(sizeof kXmpKeyword - 1 + sizeof kAfterKeyword + carried.xmp.size());
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  itxt.insert(itxt.end(), kXmpKeyword, kXmpKeyword + sizeof kXmpKeyword - 1);
  itxt.insert(itxt.end(), kAfterKeyword, kAfterKeyword + sizeof kAfterKeyword);
  itxt.insert(itxt.end(), carried.xmp.begin(), carried.xmp.end());
  return WriteChunk(sink, "iTXt", itxt.data(), static_cast<std::uint32_t>(itxt.size()));
}

}  // namespace gdiplus::png
