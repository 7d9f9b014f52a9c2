/*
 * Hands the SVG decoder's opener and each input to fuzz::Exercise.
 */
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::Exercise(gdiplus::OpenSvgDecoder, data, size);
}
