/*
 * Encodes an RGB image as a truecolour PNG, sending each chunk to the sink in file order: header,
 * resolution, profile, the photo's record, pixels, end. The pixels take one of two paths: a
 * parallel one that handles the whole image, or a serial one that filters a band of rows and
 * passes it to a single compressed stream. The serial path keeps a running residual sum over the
 * rows, which picks the compression for each band. The first failing step ends the encoding and
 * its status is returned.
 */
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/encode/density.h"
#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/encode/png/png_compression.h"
#include "platform/gdiplus/encode/png/png_filters.h"
#include "platform/gdiplus/encode/png/png_iccp.h"
#include "platform/gdiplus/encode/png/png_idat_stream.h"
#include "platform/gdiplus/encode/png/png_parallel_deflate.h"
#include "platform/gdiplus/encode/png/png_record.h"

namespace gdiplus {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t kBitDepth = 8;
constexpr std::uint8_t kColourTypeTruecolour = 2;
constexpr std::uint8_t kPhysUnitMetre = 1;

// PNG wants the signature and IHDR first and pHYs ahead of the pixel data, so this must run before
// any other chunk is written.
Status WriteHeader(ByteSink& sink, const RgbImage& image, Resolution dpi) {
  std::uint8_t ihdr[13] = {};
  PutU32BigEndian(ihdr, image.width);
  PutU32BigEndian(ihdr + 4, image.height);
  ihdr[8] = kBitDepth;
  ihdr[9] = kColourTypeTruecolour;
  // Compression, filter method and interlace stay 0: deflate, adaptive, none.
  std::uint8_t phys[9] = {};
  PutU32BigEndian(phys, PixelsPerMetre(dpi.x));
  PutU32BigEndian(phys + 4, PixelsPerMetre(dpi.y));
  phys[8] = kPhysUnitMetre;
  if (!sink.Write(kSignature, sizeof kSignature)) return Win32Error;
  if (const Status written = png::WriteChunk(sink, "IHDR", ihdr, sizeof ihdr); written != Ok) {
    return written;
  }
  return png::WriteChunk(sink, "pHYs", phys, sizeof phys);
}

// Uninitialised on purpose: every byte is written before it is read.
std::unique_ptr<std::uint8_t[]> Allocate(std::size_t bytes) {
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[bytes]);
}

}  // namespace

Status EncodePng(const RgbImage& image, Resolution dpi, ByteSink& sink) {
  return EncodePng(image, dpi, sink, {});
}

Status EncodePng(const RgbImage& image, Resolution dpi, ByteSink& sink, const Carried& carried) {
  if (image.width == 0 || image.height == 0) return InvalidParameter;
  if (image.width > 0x7FFFFFFFu || image.height > 0x7FFFFFFFu) return ValueOverflow;
  // Keeping (stride + 1) * height within half of size_t means the buffer sizes and offsets
  // computed below cannot wrap.
  const std::size_t limit = SIZE_MAX / 2;
  // Only a 32-bit size_t can overflow here; widened so that 64-bit builds do not see a
  // comparison that is always false.
  if (std::uint64_t{image.width} > (limit - 1) / png::kBytesPerPixel) return ValueOverflow;
  const std::size_t stride = image.stride();
  if (image.height > limit / (stride + 1)) return ValueOverflow;
  // Rows are read straight from the pixel buffer, so one shorter than the dimensions claim is
  // refused before anything is written.
  if (image.pixels.size() < stride * image.height) return GenericError;
  const std::size_t filteredRow = stride + 1;  // the filter type byte, then the row

  // A sink that has already failed makes the whole encoding pointless.
  if (const Status written = WriteHeader(sink, image, dpi); written != Ok) return written;
  if (!carried.icc.empty()) {
    if (const Status written = png::WriteIccpChunk(sink, carried.icc); written != Ok) {
      return written;
    }
  }
  if (const Status written = png::WriteRecordChunks(sink, carried); written != Ok) return written;
  if (png::CompressInParallel(image)) {
    if (const Status written = png::WriteImageDataInParallel(image, sink); written != Ok) {
      return written;
    }
    return png::WriteChunk(sink, "IEND", nullptr, 0);
  }

  // With a stride of 3000 a filtered row takes 3001 bytes and a band holds 65536 / 3001 = 21 rows.
  // A row larger than the band size gives 0, raised to 1; a short image caps the band at its
  // height.
  const std::uint32_t bandRows = static_cast<std::uint32_t>(
      std::clamp<std::size_t>(png::kFilterBandBytes / filteredRow, 1, image.height));
  auto band = Allocate(filteredRow * bandRows);
  auto zeros = Allocate(stride);  // the row above the first
  auto scratch = Allocate(stride);
  if (!band || !zeros || !scratch) return OutOfMemory;
  std::fill_n(zeros.get(), stride, 0);

  // Created only after the first band is filtered, because it needs that band's compression. The
  // height is at least 1, so the loop always fills it before Finish.
  std::optional<png::IdatStream> idat;
  const std::uint8_t* prior = zeros.get();
  std::uint64_t residual = 0;
  for (std::uint32_t top = 0; top < image.height; top += bandRows) {
    const std::uint32_t rows = std::min(bandRows, image.height - top);
    for (std::uint32_t r = 0; r < rows; ++r) {
      residual += png::FilterRowAdaptive(image.row(top + r), prior, stride,
                                         band.get() + r * filteredRow, scratch.get());
      // The filters predict from unfiltered pixels, so this points into the image, not the band,
      // and stays valid when the next band overwrites the buffer.
      prior = image.row(top + r);
    }
    // Counts all rows so far without their filter type bytes, matching what the residual sums.
    // After 42 rows of stride 3000 it is 126000, and a residual of at least that selects the
    // photographic setting.
    const std::uint64_t seen = static_cast<std::uint64_t>(stride) * (top + rows);
    const png::Compression compression = png::CompressionFor(residual, seen);
    if (!idat) {
      idat.emplace(sink, filteredRow * image.height, compression);
      if (idat->status() != Ok) return idat->status();
    }
    if (const Status written = idat->Write(band.get(), filteredRow * rows, compression);
        written != Ok) {
      return written;
    }
  }
  if (const Status finished = idat->Finish(); finished != Ok) return finished;
  return png::WriteChunk(sink, "IEND", nullptr, 0);
}

}  // namespace gdiplus
