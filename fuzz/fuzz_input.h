// What every decoder fuzz target does with its input. The first two bytes are the requests of
// two decodes in a row, the rest is the file: an in-memory file (no disk writes), the decoder
// opened on it directly (so the fuzzer need not find the signature first), and, if the header
// passes, two decodes, each turned upright as the imaging layer would. The second decode runs
// the paths a first one never does (JPEG's rewind, PNG's and GIF's reopening) and, asked for
// the same size, must give the same pixels.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/listed_control_bytes.h"
#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/draw/turn.h"
#include "tests/support/whole_image_decode.h"

namespace fuzz {

// The layer's own limits allow 500 megapixels; a fuzzer that decoded that much per input would
// only measure the allocator. Headers above this are checked, not decoded.
inline constexpr std::uint64_t kMaxDecodedPixels = 4'000'000;

inline constexpr std::size_t kRequestBytes = 2;
static_assert(kRequestBytes == kListedControlBytes, "fuzz/targets.txt lists other control bytes");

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

// One request byte: the top bit asks for the smallest image the decoder will give (every DCT
// scale below the full size), otherwise the low four bits divide both sides by 1 to 16, which
// reaches each JPEG scale from its own side of the threshold.
struct Request {
  std::uint32_t minWidth;
  std::uint32_t minHeight;
};

inline Request RequestFrom(std::uint8_t byte, const gdiplus::ImageInfo& info) {
  if (byte & 0x80) return {0, 0};
  const std::uint32_t divisor = 1u + (byte & 0x0Fu);
  return {info.width / divisor, info.height / divisor};
}

// A decode must keep its promise: the pixel buffer as large as its size says, never smaller
// than asked unless the stored image is, never larger than the stored image.
inline bool Decoded(gdiplus::Decoder& decoder, Request request, gdiplus::RgbImage& image) {
  const gdiplus::ImageInfo& info = decoder.info();
  if (test_support::DecodeWhole(decoder, image, request.minWidth, request.minHeight) != Ok)
    return false;
  if (image.pixels.size() != std::size_t{image.width} * image.height * 3) __builtin_trap();
  if (image.width > info.width || image.height > info.height) __builtin_trap();
  if (image.width < request.minWidth || image.height < request.minHeight) __builtin_trap();
  gdiplus::ApplyOrientation(image, info.orientation);
  return true;
}

using OpenFunction = Status (*)(gdiplus::SourceFile, std::unique_ptr<gdiplus::Decoder>&);

inline int Exercise(OpenFunction open, const std::uint8_t* data, std::size_t size) {
  if (size < kRequestBytes) return 0;
  const std::uint8_t first = data[0];
  const std::uint8_t second = data[1];
  gdiplus::SourceFile file = MemoryFile(data + kRequestBytes, size - kRequestBytes);
  if (file.fd() < 0) return 0;
  std::unique_ptr<gdiplus::Decoder> decoder;
  if (open(std::move(file), decoder) != Ok) return 0;
  const gdiplus::ImageInfo info = decoder->info();
  if (std::uint64_t{info.width} * info.height > kMaxDecodedPixels) return 0;

  gdiplus::RgbImage once;
  const bool firstOk = Decoded(*decoder, RequestFrom(first, info), once);
  gdiplus::RgbImage again;
  const bool secondOk = Decoded(*decoder, RequestFrom(second, info), again);
  if (RequestFrom(first, info).minWidth == RequestFrom(second, info).minWidth &&
      RequestFrom(first, info).minHeight == RequestFrom(second, info).minHeight) {
    if (firstOk != secondOk) __builtin_trap();
    if (firstOk &&
        (once.width != again.width || once.height != again.height || once.pixels != again.pixels)) {
      __builtin_trap();
    }
  }
  return 0;
}

}  // namespace fuzz
