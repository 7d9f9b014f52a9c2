#include "fuzz/fuzz_input.h"

namespace {

// A bare codestream starts with its SOC marker; anything else is tried as a container.
Status OpenJpeg2000(gdiplus::SourceFile file, std::unique_ptr<gdiplus::Decoder>& decoder) {
  std::uint8_t head[2] = {};
  const bool codestream = file.ReadAt(0, head, 2) == 2 && head[0] == 0xFF && head[1] == 0x4F;
  return codestream ? gdiplus::OpenJ2kDecoder(std::move(file), decoder)
                    : gdiplus::OpenJp2Decoder(std::move(file), decoder);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::Exercise(OpenJpeg2000, data, size);
}
