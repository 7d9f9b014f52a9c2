#include "platform/gdiplus/encode/png/png_parallel_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/encode/png/png_compression.h"
#include "platform/gdiplus/encode/png/png_filters.h"
#include "platform/gdiplus/encode/png/png_idat_stream.h"
#include "platform/gdiplus/threads/shares.h"

namespace gdiplus::png {
namespace {

// Below this many pixel bytes one thread is done before several have started; above the
// other, the compressed stretches held until their turn would cost more memory than a
// streaming encode, which is what such a target gets.
constexpr std::size_t kMinParallelBytes = std::size_t{256} << 10;
constexpr std::size_t kMaxParallelBytes = std::size_t{64} << 20;
constexpr int kRawDeflateWindowBits = -15;  // negative: no zlib header or trailer of its own
constexpr int kMemLevel = 9;
// The zlib header for a 32 KiB window and the default level (RFC 1950).
constexpr std::uint8_t kZlibHeader[2] = {0x78, 0x9C};

struct Stretch {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  std::vector<std::uint8_t> compressed;
  uLong adler = 1;  // Adler-32 of the filtered bytes, for the combined checksum
  std::size_t filteredBytes = 0;
  Status status = GenericError;  // Ok once the stretch is compressed
};

// Rows [begin, end) filtered a band at a time and compressed; the compression follows the
// stretch's own mean residual, as the streaming encoder's follows the image's so far.
void CompressStretch(const RgbImage& image, Stretch& stretch, bool last) {
  const std::size_t stride = image.stride();
  const std::size_t filteredRow = stride + 1;
  const std::uint32_t bandRows = static_cast<std::uint32_t>(
      std::clamp<std::size_t>(kFilterBandBytes / filteredRow, 1, stretch.end - stretch.begin));
  std::vector<std::uint8_t> band(filteredRow * bandRows);
  std::vector<std::uint8_t> zeros(stride, 0);
  std::vector<std::uint8_t> scratch(stride);

  z_stream stream{};
  Compression current = kPhotographic;
  if (const int result = deflateInit2(&stream, current.level, Z_DEFLATED, kRawDeflateWindowBits,
                                      kMemLevel, current.strategy);
      result != Z_OK) {
    stretch.status = result == Z_MEM_ERROR ? OutOfMemory : GenericError;
    return;
  }
  const std::size_t total = filteredRow * (stretch.end - stretch.begin);
  // Room for all of it at once: every switch of strategy and the final flush end a block,
  // a few bytes each, on top of zlib's bound.
  const std::size_t bands = (stretch.end - stretch.begin + bandRows - 1) / bandRows;
  stretch.compressed.resize(deflateBound(&stream, static_cast<uLong>(total)) + 16 * (bands + 2));
  stream.next_out = stretch.compressed.data();
  stream.avail_out = static_cast<uInt>(stretch.compressed.size());

  bool ok = true;
  std::uint64_t residual = 0;
  for (std::uint32_t top = stretch.begin; ok && top < stretch.end; top += bandRows) {
    const std::uint32_t rows = std::min(bandRows, stretch.end - top);
    for (std::uint32_t r = 0; r < rows; ++r) {
      const std::uint32_t y = top + r;
      const std::uint8_t* prior = y == 0 ? zeros.data() : image.row(y - 1);
      residual += FilterRowAdaptive(image.row(y), prior, stride, band.data() + r * filteredRow,
                                    scratch.data());
    }
    const std::size_t bytes = filteredRow * rows;
    stretch.adler = adler32(stretch.adler, band.data(), static_cast<uInt>(bytes));
    const std::uint64_t seen = static_cast<std::uint64_t>(stride) * (top + rows - stretch.begin);
    const Compression wanted = CompressionFor(residual, seen);
    if (!(wanted == current)) {
      ok = deflateParams(&stream, wanted.level, wanted.strategy) == Z_OK;
      current = wanted;
    }
    stream.next_in = band.data();
    stream.avail_in = static_cast<uInt>(bytes);
    const bool end = top + rows >= stretch.end;
    // A stretch ends on a byte boundary with its last block open, except the image's last.
    const int flush = end ? (last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH;
    const int result = deflate(&stream, flush);
    ok = ok && stream.avail_in == 0 && stream.avail_out > 0 &&
         (flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK);
  }
  stretch.compressed.resize(stretch.compressed.size() - stream.avail_out);
  stretch.filteredBytes = total;
  deflateEnd(&stream);
  stretch.status = ok ? Ok : GenericError;  // zlib refused a step: its state is broken
}

}  // namespace

bool CompressInParallel(const RgbImage& image) {
  const std::size_t bytes = image.stride() * image.height;
  return bytes >= kMinParallelBytes && bytes <= kMaxParallelBytes &&
         threads::SharesFor(image.height) > 1;
}

Status WriteImageDataInParallel(const RgbImage& image, ByteSink& sink) {
  // The split depends on the core count only, never on how many threads could be started, so
  // the bytes do not either.
  const unsigned count = threads::SharesFor(image.height);
  std::vector<Stretch> stretches(count);
  for (unsigned i = 0; i < count; ++i) {
    const threads::RowRange rows = threads::ShareOf(image.height, count, i);
    stretches[i].begin = rows.begin;
    stretches[i].end = rows.end;
  }
  const Status compressed = threads::RunShares(count, [&](unsigned i) {
    CompressStretch(image, stretches[i], i + 1 == count);
    return stretches[i].status;
  });
  if (compressed != Ok) return compressed;

  std::vector<std::uint8_t> data(kZlibHeader, kZlibHeader + sizeof kZlibHeader);
  uLong adler = 1;
  for (const Stretch& stretch : stretches) {
    data.insert(data.end(), stretch.compressed.begin(), stretch.compressed.end());
    adler = adler32_combine(adler, stretch.adler, static_cast<z_off_t>(stretch.filteredBytes));
  }
  std::uint8_t trailer[4];
  PutU32BigEndian(trailer, static_cast<std::uint32_t>(adler));
  data.insert(data.end(), trailer, trailer + sizeof trailer);
  for (std::size_t at = 0; at < data.size(); at += kIdatChunkBytes) {
    const auto length = static_cast<std::uint32_t>(std::min(kIdatChunkBytes, data.size() - at));
    if (const Status written = WriteChunk(sink, "IDAT", data.data() + at, length); written != Ok) {
      return written;
    }
  }
  return Ok;
}

}  // namespace gdiplus::png
