#include "platform/gdiplus/encode/png/png_idat_stream.h"

#include <algorithm>
#include <new>

#include "platform/gdiplus/byte_order.h"

namespace gdiplus::png {
namespace {

constexpr int kZlibWindowBits = 15;
constexpr int kZlibMemLevel = 9;

// zlib counts in 32-bit units: a band is fed in slices that fit.
constexpr std::size_t kSlice = std::size_t{1} << 30;

}  // namespace

Status WriteChunk(ByteSink& sink, const char (&type)[5], const std::uint8_t* data,
                  std::uint32_t length) {
  std::uint8_t head[8];
  PutU32BigEndian(head, length);
  std::copy(type, type + 4, head + 4);
  uLong crc = crc32(0L, head + 4, 4);
  if (length > 0) crc = crc32(crc, data, length);
  std::uint8_t tail[4];
  PutU32BigEndian(tail, static_cast<std::uint32_t>(crc));
  const bool written = sink.Write(head, sizeof head) && (length == 0 || sink.Write(data, length)) &&
                       sink.Write(tail, sizeof tail);
  return written ? Ok : Win32Error;
}

IdatStream::IdatStream(ByteSink& sink, std::size_t totalBytes, Compression first)
    : sink_(sink), current_(first) {
  if (deflateInit2(&stream_, first.level, Z_DEFLATED, kZlibWindowBits, kZlibMemLevel,
                   first.strategy) != Z_OK) {
    status_ = OutOfMemory;
    return;
  }
  initialised_ = true;
  const std::size_t bound = totalBytes > kIdatChunkBytes
                                ? kIdatChunkBytes
                                : deflateBound(&stream_, static_cast<uLong>(totalBytes));
  outBytes_ = std::max<std::size_t>(bound, 64);
  out_.reset(new (std::nothrow) std::uint8_t[outBytes_]);
  if (!out_) {
    status_ = OutOfMemory;
    return;
  }
  stream_.next_out = out_.get();
  stream_.avail_out = static_cast<uInt>(outBytes_);
}

IdatStream::~IdatStream() {
  if (initialised_) deflateEnd(&stream_);
}

// Hands what zlib produced so far to the sink as one IDAT chunk and empties the buffer.
Status IdatStream::Drain() {
  const std::size_t pending = outBytes_ - stream_.avail_out;
  if (pending > 0) {
    if (const Status written =
            WriteChunk(sink_, "IDAT", out_.get(), static_cast<std::uint32_t>(pending));
        written != Ok) {
      return written;
    }
  }
  stream_.next_out = out_.get();
  stream_.avail_out = static_cast<uInt>(outBytes_);
  return Ok;
}

// Runs deflate until the current input is consumed (and, for Z_FINISH, the stream is ended),
// draining the buffer each time it fills.
Status IdatStream::Run(int flush) {
  for (;;) {
    const int result = deflate(&stream_, flush);
    if (result == Z_STREAM_ERROR) return GenericError;
    if (flush == Z_FINISH ? result == Z_STREAM_END
                          : stream_.avail_in == 0 && stream_.avail_out > 0) {
      return Ok;
    }
    if (stream_.avail_out == 0) {
      if (const Status drained = Drain(); drained != Ok) return drained;
    } else if (result == Z_BUF_ERROR) {
      return GenericError;  // no progress with room left: zlib's state is broken
    }
  }
}

Status IdatStream::Write(const std::uint8_t* band, std::size_t bytes, Compression compression) {
  if (status_ != Ok) return status_;
  if (!(compression == current_)) {
    // zlib ends the block compressed so far before it switches; it asks for more room when
    // the buffer cannot take that block's end.
    int result;
    while ((result = deflateParams(&stream_, compression.level, compression.strategy)) ==
           Z_BUF_ERROR) {
      if (stream_.avail_out == outBytes_) return status_ = GenericError;
      if (const Status drained = Drain(); drained != Ok) return status_ = drained;
    }
    if (result != Z_OK) return status_ = GenericError;
    current_ = compression;
  }
  for (std::size_t done = 0; done < bytes;) {
    const std::size_t slice = std::min(kSlice, bytes - done);
    stream_.next_in = const_cast<Bytef*>(band + done);
    stream_.avail_in = static_cast<uInt>(slice);
    if (const Status run = Run(Z_NO_FLUSH); run != Ok) return status_ = run;
    done += slice;
  }
  return Ok;
}

Status IdatStream::Finish() {
  if (status_ != Ok) return status_;
  stream_.next_in = nullptr;
  stream_.avail_in = 0;
  if (const Status run = Run(Z_FINISH); run != Ok) return status_ = run;
  return status_ = Drain();
}

}  // namespace gdiplus::png
