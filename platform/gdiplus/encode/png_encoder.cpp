#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "platform/gdiplus/encode/density.h"
#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/encode/png_filters.h"

namespace gdiplus {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourTypeTruecolour = 2;
constexpr std::uint8_t kPhysUnitMetre = 1;

// Photographs leave noisy residuals after filtering, which hardly repeat beyond a few bytes:
// zlib's run-length strategy compresses them as tightly as libdeflate's near-optimal parser
// (level 10) in a fifth of the time, while libdeflate's usual levels come out 4% bigger.
// Flat artwork filters to mostly zeros and long repeats, where libdeflate's level 6 is
// smaller and faster. The mean residual magnitude tells the two apart: photographs measure
// 2.4 to 3.2, artwork and gradients under 0.2.
constexpr int kFlatLevel = 6;
constexpr int kPhotoZlibLevel = 6;  // with Z_RLE the level barely matters
constexpr int kZlibWindowBits = 15;
constexpr int kZlibMemLevel = 9;
constexpr std::uint64_t kPhotoMeanResidual = 1;

// Chunk lengths are 31-bit. A megabyte keeps the per-chunk overhead negligible and the chunk
// count of even the largest image well inside what readers accept.
constexpr std::size_t kIdatChunkBytes = std::size_t{1} << 20;

void PutU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

// Length, type, data, then the CRC of type and data.
bool WriteChunk(ByteSink& sink, const char (&type)[5], const std::uint8_t* data,
                std::uint32_t length) {
  std::uint8_t head[8];
  PutU32(head, length);
  std::copy(type, type + 4, head + 4);
  std::uint32_t crc = libdeflate_crc32(0, head + 4, 4);
  if (length > 0) crc = libdeflate_crc32(crc, data, length);  // a null buffer resets the CRC
  std::uint8_t tail[4];
  PutU32(tail, crc);
  return sink.Write(head, sizeof head) && (length == 0 || sink.Write(data, length)) &&
         sink.Write(tail, sizeof tail);
}

bool WriteHeader(ByteSink& sink, const RgbImage& image, Resolution dpi) {
  std::uint8_t ihdr[13] = {};
  PutU32(ihdr, image.width);
  PutU32(ihdr + 4, image.height);
  ihdr[8] = kBitDepth;
  ihdr[9] = kColourTypeTruecolour;
  // Compression, filter method and interlace stay 0: deflate, adaptive, none.
  std::uint8_t phys[9] = {};
  PutU32(phys, PixelsPerMetre(dpi.x));
  PutU32(phys + 4, PixelsPerMetre(dpi.y));
  phys[8] = kPhysUnitMetre;
  return sink.Write(kSignature, sizeof kSignature) && WriteChunk(sink, "IHDR", ihdr, sizeof ihdr) &&
         WriteChunk(sink, "pHYs", phys, sizeof phys);
}

// Uninitialised on purpose: every byte is written before it is read, and zeroing a buffer
// the size of the image would cost as much as filtering it.
std::unique_ptr<std::uint8_t[]> Allocate(std::size_t bytes) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]);
}

// Each row becomes its filter type byte followed by the filtered bytes. Returns false when
// out of memory; `residual` is the sum of the filtered bytes' magnitudes.
bool FilterImage(const RgbImage& image, std::uint8_t* out, std::uint64_t& residual) {
  const std::size_t stride = image.stride();
  auto zeros = Allocate(stride);  // the row above the first
  auto scratch = Allocate(stride);
  if (!zeros || !scratch) return false;
  std::fill_n(zeros.get(), stride, 0);
  const std::uint8_t* prior = zeros.get();
  residual = 0;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    residual +=
        png::FilterRowAdaptive(image.row(y), prior, stride, out + y * (stride + 1), scratch.get());
    prior = image.row(y);
  }
  return true;
}

struct CompressorFree {
  void operator()(libdeflate_compressor* compressor) const {
    libdeflate_free_compressor(compressor);
  }
};

// A zlib stream of `in` into a new buffer; 0 bytes when memory runs out.
std::size_t CompressFlat(const std::uint8_t* in, std::size_t inBytes,
                         std::unique_ptr<std::uint8_t[]>& out) {
  std::unique_ptr<libdeflate_compressor, CompressorFree> compressor(
      libdeflate_alloc_compressor(kFlatLevel));
  if (!compressor) return 0;
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), inBytes);
  out = Allocate(bound);
  if (!out) return 0;
  return libdeflate_zlib_compress(compressor.get(), in, inBytes, out.get(), bound);
}

std::size_t CompressPhotographic(const std::uint8_t* in, std::size_t inBytes,
                                 std::unique_ptr<std::uint8_t[]>& out) {
  z_stream stream{};
  if (deflateInit2(&stream, kPhotoZlibLevel, Z_DEFLATED, kZlibWindowBits, kZlibMemLevel, Z_RLE) !=
      Z_OK) {
    return 0;
  }
  const std::size_t bound = deflateBound(&stream, static_cast<uLong>(inBytes));
  out = Allocate(bound);
  std::size_t written = 0;
  if (out) {
    // zlib counts in 32-bit units: feed and drain it in slices that fit.
    constexpr std::size_t kSlice = std::size_t{1} << 30;
    std::size_t consumed = 0;
    int result = Z_OK;
    while (result == Z_OK) {
      const std::size_t inSlice = std::min(kSlice, inBytes - consumed);
      const std::size_t outSlice = std::min(kSlice, bound - written);
      stream.next_in = const_cast<Bytef*>(in + consumed);
      stream.avail_in = static_cast<uInt>(inSlice);
      stream.next_out = out.get() + written;
      stream.avail_out = static_cast<uInt>(outSlice);
      const bool last = consumed + inSlice == inBytes;
      result = deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      consumed += inSlice - stream.avail_in;
      written += outSlice - stream.avail_out;
      if (result == Z_BUF_ERROR || (result == Z_OK && outSlice == 0)) break;
    }
    if (result != Z_STREAM_END) written = 0;
  }
  deflateEnd(&stream);
  return written;
}

}  // namespace

Status EncodePng(const RgbImage& image, Resolution dpi, ByteSink& sink) {
  if (image.width == 0 || image.height == 0) return InvalidParameter;
  if (image.width > 0x7FFFFFFFu || image.height > 0x7FFFFFFFu) return ValueOverflow;
  const std::size_t limit = SIZE_MAX / 2;  // leaves room for libdeflate's bound
  // Only a 32-bit size_t can overflow here; widened so that 64-bit builds do not see a
  // comparison that is always false.
  if (std::uint64_t{image.width} > (limit - 1) / png::kBytesPerPixel) return ValueOverflow;
  const std::size_t stride = image.stride();
  if (image.height > limit / (stride + 1)) return ValueOverflow;
  const std::size_t filteredBytes = (stride + 1) * image.height;
  if (image.pixels.size() < stride * image.height) return GenericError;

  // A sink that has already failed makes the whole encoding pointless.
  if (!WriteHeader(sink, image, dpi)) return Win32Error;
  auto filtered = Allocate(filteredBytes);
  std::uint64_t residual = 0;
  if (!filtered || !FilterImage(image, filtered.get(), residual)) return OutOfMemory;

  const bool photographic = residual >= kPhotoMeanResidual * (filteredBytes - image.height);
  std::unique_ptr<std::uint8_t[]> compressed;
  const std::size_t compressedBytes =
      photographic ? CompressPhotographic(filtered.get(), filteredBytes, compressed)
                   : CompressFlat(filtered.get(), filteredBytes, compressed);
  if (compressedBytes == 0) return compressed ? GenericError : OutOfMemory;
  filtered.reset();

  for (std::size_t at = 0; at < compressedBytes; at += kIdatChunkBytes) {
    const auto length = static_cast<std::uint32_t>(std::min(kIdatChunkBytes, compressedBytes - at));
    if (!WriteChunk(sink, "IDAT", compressed.get() + at, length)) return Win32Error;
  }
  if (!WriteChunk(sink, "IEND", nullptr, 0)) return Win32Error;
  return Ok;
}

}  // namespace gdiplus
