// HEIC through libheif and AVIF through libavif (and, where libavif refuses, libheif): the
// opener picks the library by the ftyp brands, so both are reached from one target.
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::Exercise(gdiplus::OpenHeifDecoder, data, size);
}
