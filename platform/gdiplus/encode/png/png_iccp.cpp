#include "platform/gdiplus/encode/png/png_iccp.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/gdiplus/encode/png/png_idat_stream.h"

namespace gdiplus::png {
namespace {

// Readers show the name; any Latin-1 text of 1 to 79 characters will do.
constexpr char kProfileName[] = "ICC profile";
constexpr std::size_t kPrefixBytes = sizeof kProfileName + 1;  // the name's zero, the method

}  // namespace

Status WriteIccpChunk(ByteSink& sink, IccProfileBytes icc) {
  std::vector<std::uint8_t> chunk;
  uLongf packed = compressBound(static_cast<uLong>(icc.size()));
  try {
    chunk.resize(kPrefixBytes + packed);
  } catch (const std::bad_alloc&) {
    return OutOfMemory;
  }
  std::copy(kProfileName, kProfileName + sizeof kProfileName, chunk.begin());
  chunk[sizeof kProfileName] = 0;  // deflate
  if (compress2(chunk.data() + kPrefixBytes, &packed, icc.data(), static_cast<uLong>(icc.size()),
                Z_BEST_COMPRESSION) != Z_OK) {
    return GenericError;
  }
  chunk.resize(kPrefixBytes + packed);
  return WriteChunk(sink, "iCCP", chunk.data(), static_cast<std::uint32_t>(chunk.size()));
}

}  // namespace gdiplus::png
