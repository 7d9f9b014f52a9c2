#include <cstddef>
#include <cstdint>

#include "platform/gdiplus/decode/exif_fields.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const gdiplus::ExifFields fields = gdiplus::ParseExif(data, size);
  if (fields.orientation < 1 || fields.orientation > 8) __builtin_trap();
  return 0;
}
