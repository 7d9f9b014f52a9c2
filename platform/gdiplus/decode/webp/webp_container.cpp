#include "platform/gdiplus/decode/webp/webp_container.h"

#include <algorithm>
#include <cstring>

#include "platform/gdiplus/byte_order.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

constexpr std::size_t kRiffHeaderBytes = 12;  // "RIFF", size, "WEBP"
constexpr std::size_t kChunkHeaderBytes = 8;  // fourcc, little-endian payload size
constexpr std::size_t kVp8xBytes = 10;        // flags, reserved, canvas sides - 1 (24 bits each)
constexpr std::size_t kAnmfHeaderBytes = 16;  // x / 2, y / 2, sides - 1, duration, flags

// VP8X flags: libwebp and its demuxer use a profile, an EXIF or an XMP chunk only when its
// flag is set, and so do we, so that what we read is what every other reader of the file sees.
constexpr std::uint8_t kFlagAnimation = 0x02;
constexpr std::uint8_t kFlagXmp = 0x04;
constexpr std::uint8_t kFlagExif = 0x08;
constexpr std::uint8_t kFlagIcc = 0x20;

std::uint32_t U24LittleEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
}

struct Chunk {
  char fourcc[4] = {};
  std::uint64_t header = 0;
  std::uint64_t payload = 0;
  std::uint32_t size = 0;
  bool Is(const char* tag) const { return std::memcmp(fourcc, tag, 4) == 0; }
};

// The chunks of one list (the file's, or an ANMF's frame data), in order, up to `end`. Every
// walk of a file shares one count, so a file of tiny chunks costs no more than
// kMaxWebpChunks reads.
class ChunkWalk {
 public:
  ChunkWalk(const SourceFile& file, std::uint64_t begin, std::uint64_t end, std::uint32_t& walked)
      : file_(file), position_(begin), end_(end), walked_(walked) {}

  bool Next(Chunk& chunk) {
    if (walked_ >= limits::kMaxWebpChunks || position_ >= end_ ||
        end_ - position_ < kChunkHeaderBytes) {
      return false;
    }
    std::uint8_t bytes[kChunkHeaderBytes];
    if (file_.ReadAt(position_, bytes, sizeof bytes) != sizeof bytes) return false;
    ++walked_;
    std::memcpy(chunk.fourcc, bytes, 4);
    chunk.header = position_;
    chunk.payload = position_ + kChunkHeaderBytes;
    chunk.size = U32LittleEndian(bytes + 4);
    // Payloads of odd size are padded to an even one.
    position_ = chunk.payload + chunk.size + (chunk.size & 1u);
    return true;
  }

  // Where a chunk's payload ends, or the list does if that comes first (a cut file).
  std::uint64_t End(const Chunk& chunk) const {
    return std::min<std::uint64_t>(chunk.payload + chunk.size, end_);
  }

 private:
  const SourceFile& file_;
  std::uint64_t position_;
  std::uint64_t end_;
  std::uint32_t& walked_;
};

// Notes an ALPH chunk and takes the first VP8 or VP8L chunk as the picture; true once it is
// found. An ALPH chunk belongs to the bitstream after it.
bool TakeBitstreamChunk(const ChunkWalk& walk, const Chunk& chunk, WebpBitstream& picture,
                        bool& sawAlpha, std::uint64_t& alphaAt) {
  if (chunk.Is("ALPH")) {
    if (!sawAlpha) alphaAt = chunk.header;
    sawAlpha = true;
    return false;
  }
  if (!chunk.Is("VP8 ") && !chunk.Is("VP8L")) return false;
  picture.imageChunk = chunk.header;
  picture.alphaChunk = sawAlpha;
  picture.begin = sawAlpha ? alphaAt : chunk.header;
  picture.end = walk.End(chunk);
  return true;
}

// The first frame: the ANMF header's placement and size, then its own chunks.
bool ReadFirstFrame(const SourceFile& file, const ChunkWalk& walk, const Chunk& anmf,
                    std::uint32_t& walked, WebpBitstream& picture) {
  std::uint8_t header[kAnmfHeaderBytes];
  if (anmf.size < sizeof header ||
      file.ReadAt(anmf.payload, header, sizeof header) != sizeof header) {
    return false;
  }
  picture.x = 2 * U24LittleEndian(header);
  picture.y = 2 * U24LittleEndian(header + 3);
  picture.width = 1 + U24LittleEndian(header + 6);
  picture.height = 1 + U24LittleEndian(header + 9);
  ChunkWalk frame(file, anmf.payload + sizeof header, walk.End(anmf), walked);
  bool sawAlpha = false;
  std::uint64_t alphaAt = 0;
  for (Chunk chunk; frame.Next(chunk);) {
    if (TakeBitstreamChunk(frame, chunk, picture, sawAlpha, alphaAt)) return true;
  }
  return false;
}

}  // namespace

Status ReadWebpLayout(SourceFile& file, WebpLayout& layout) {
  layout = {};
  std::uint8_t riff[kRiffHeaderBytes];
  if (file.ReadAt(0, riff, sizeof riff) != sizeof riff || std::memcmp(riff, "RIFF", 4) != 0 ||
      std::memcmp(riff + 8, "WEBP", 4) != 0) {
    return UnknownImageFormat;
  }
  // RIFF's size counts from after itself; what lies past it is not the file's.
  const std::uint64_t end = std::min<std::uint64_t>(file.size(), 8 + U32LittleEndian(riff + 4));
  std::uint32_t walked = 0;
  ChunkWalk walk(file, kRiffHeaderBytes, end, walked);
  Chunk first;
  if (!walk.Next(first)) return UnknownImageFormat;
  if (first.Is("VP8 ") || first.Is("VP8L")) {
    // The simple format: the bitstream alone, its header giving the size.
    layout.picture.begin = layout.picture.imageChunk = first.header;
    layout.picture.end = walk.End(first);
    return Ok;
  }
  std::uint8_t vp8x[kVp8xBytes];
  if (!first.Is("VP8X") || first.size < sizeof vp8x ||
      file.ReadAt(first.payload, vp8x, sizeof vp8x) != sizeof vp8x) {
    return UnknownImageFormat;
  }
  const std::uint8_t flags = vp8x[0];
  layout.extended = true;
  layout.animated = (flags & kFlagAnimation) != 0;
  layout.canvasWidth = 1 + U24LittleEndian(vp8x + 4);
  layout.canvasHeight = 1 + U24LittleEndian(vp8x + 7);

  // The profile comes before the pixels, EXIF and XMP after them: the whole list is walked.
  bool found = false;
  bool searched = false;  // the first frame was looked at, whether it was whole or not
  bool sawAlpha = false;
  std::uint64_t alphaAt = 0;
  for (Chunk chunk; walk.Next(chunk);) {
    const WebpChunk payload{chunk.payload, chunk.size};
    if (chunk.Is("ICCP") && (flags & kFlagIcc) && !layout.iccp.present()) {
      layout.iccp = payload;
    } else if (chunk.Is("EXIF") && (flags & kFlagExif) && !layout.exif.present()) {
      layout.exif = payload;
    } else if (chunk.Is("XMP ") && (flags & kFlagXmp) && !layout.xmp.present()) {
      layout.xmp = payload;
    } else if (found || searched) {
      continue;
    } else if (layout.animated) {
      // A damaged first frame is not stood in for by the second.
      if (!chunk.Is("ANMF")) continue;
      found = ReadFirstFrame(file, walk, chunk, walked, layout.picture);
      searched = true;
    } else {
      found = TakeBitstreamChunk(walk, chunk, layout.picture, sawAlpha, alphaAt);
    }
  }
  if (!found) return UnknownImageFormat;
  WebpBitstream& picture = layout.picture;
  if (!layout.animated) {
    picture.width = layout.canvasWidth;
    picture.height = layout.canvasHeight;
  }
  if (std::uint64_t{picture.x} + picture.width > layout.canvasWidth ||
      std::uint64_t{picture.y} + picture.height > layout.canvasHeight) {
    return UnknownImageFormat;
  }
  return Ok;
}

}  // namespace gdiplus
