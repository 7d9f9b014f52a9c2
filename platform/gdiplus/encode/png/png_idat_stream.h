// The image data of a PNG as one zlib stream, cut into IDAT chunks as it comes out, so the
// encoder hands over filtered rows a band at a time and never holds the compressed image.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/gdiplus/file/byte_sink.h"
#include "platform/gdiplus/gdiplus.h"

namespace gdiplus::png {

// How a band of filtered rows is compressed; chosen by the encoder for each band.
struct Compression {
  int level;
  int strategy;
  friend bool operator==(const Compression&, const Compression&) = default;
};

// Chunk lengths are 31-bit. A megabyte keeps the per-chunk overhead negligible and the chunk
// count of even the largest image well inside what readers accept; a small image needs no
// more than its whole stream.
inline constexpr std::size_t kIdatChunkBytes = std::size_t{1} << 20;

// Writes a PNG chunk: length, type, data, then the CRC of type and data. Win32Error when the
// sink refused it (the sink keeps the cause).
Status WriteChunk(ByteSink& sink, const char (&type)[5], const std::uint8_t* data,
                  std::uint32_t length);

class IdatStream {
 public:
  // `totalBytes` (all filtered rows with their filter bytes) only sizes the output buffer.
  IdatStream(ByteSink& sink, std::size_t totalBytes, Compression first);
  ~IdatStream();
  IdatStream(const IdatStream&) = delete;
  IdatStream& operator=(const IdatStream&) = delete;

  // Ok once the stream could be set up; the other calls refuse to run otherwise.
  Status status() const { return status_; }
  // Compresses the next band of filtered rows; switches to `compression` first if it differs
  // from the band before.
  Status Write(const std::uint8_t* band, std::size_t bytes, Compression compression);
  // Ends the stream and writes the last IDAT chunk.
  Status Finish();

 private:
  Status Run(int flush);
  Status Drain();

  ByteSink& sink_;
  z_stream stream_{};
  bool initialised_ = false;
  Compression current_;
  std::unique_ptr<std::uint8_t[]> out_;
  std::size_t outBytes_ = 0;
  Status status_ = Ok;
};

}  // namespace gdiplus::png
