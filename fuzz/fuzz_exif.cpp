/*
 * Feeds arbitrary bytes, or none, to the Exif parser and traps if the orientation it returns is
 * ever outside 1 to 8.
 */
#include <cstddef>
#include <cstdint>

#include "fuzz/listed_control_bytes.h"
#include "platform/gdiplus/decode/exif_fields.h"

// The whole input is the block.
static_assert(fuzz::kListedControlBytes == 0, "fuzz/targets.txt lists other control bytes");

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const gdiplus::ExifFields fields = gdiplus::ParseExif(data, size);
  if (fields.orientation < 1 || fields.orientation > 8) __builtin_trap();
  return 0;
}
