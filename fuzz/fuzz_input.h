// What every decoder fuzz target does with its input: an in-memory file (no disk writes),
// the decoder opened on it directly (so the fuzzer need not find the signature first), and,
// if the header passes, a decode and the orientation turn the imaging layer would apply.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/orientation.h"

namespace fuzz {

// The layer's own limits allow 500 megapixels; a fuzzer that decoded that much per input would
// only measure the allocator. Headers above this are checked, not decoded.
inline constexpr std::uint64_t kMaxDecodedPixels = 4'000'000;

inline gdiplus::SourceFile MemoryFile(const std::uint8_t* data, std::size_t size) {
  int fd = memfd_create("fuzz-input", MFD_CLOEXEC);
  if (fd < 0) return gdiplus::SourceFile();
  for (std::size_t done = 0; done < size;) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return gdiplus::SourceFile(fd);
}

using OpenFunction = Status (*)(gdiplus::SourceFile, std::unique_ptr<gdiplus::Decoder>&);

inline int Exercise(OpenFunction open, const std::uint8_t* data, std::size_t size) {
  gdiplus::SourceFile file = MemoryFile(data, size);
  if (file.fd() < 0) return 0;
  std::unique_ptr<gdiplus::Decoder> decoder;
  if (open(std::move(file), decoder) != Ok) return 0;
  const gdiplus::ImageInfo info = decoder->info();
  if (std::uint64_t{info.width} * info.height > kMaxDecodedPixels) return 0;
  // Odd sizes ask for the smallest DCT scale, even ones for the full image.
  const bool shrink = size % 2 == 1;
  gdiplus::RgbImage image;
  if (decoder->Decode(image, shrink ? 0 : info.width, shrink ? 0 : info.height) != Ok) return 0;
  if (image.pixels.size() != std::size_t{image.width} * image.height * 3) __builtin_trap();
  gdiplus::ApplyOrientation(image, info.orientation);
  return 0;
}

}  // namespace fuzz
