/*
 * Decodes a run-length stream by pulling bytes through a buffered reader and painting palette
 * colours at a cursor that codes move. Each turn of the main loop takes two bytes: a nonzero first
 * byte repeats the second, a zero first byte makes the second an end of line, an end of bitmap, a
 * delta or the length of a literal run. The file must be positioned at the pixels before the
 * reader is built on it, as it reads on from there.
 */
#include "platform/gdiplus/decode/bmp/bmp_rle.h"

#include <cstring>

namespace gdiplus {
namespace {

constexpr std::uint8_t kEscape = 0;
constexpr std::uint8_t kEndOfLine = 0;
constexpr std::uint8_t kEndOfBitmap = 1;
constexpr std::uint8_t kDelta = 2;

// Byte-at-a-time reads over a buffer: RLE codes are one or two bytes each.
class ByteStream {
 public:
  explicit ByteStream(SourceFile& file) : file_(file) {}

  // Refills only when the buffer is used up. At the end of the file it returns false and leaves
  // `byte` unchanged.
  bool Next(std::uint8_t& byte) {
    if (pos_ == end_) {
      end_ = file_.Read(buffer_, sizeof buffer_);
      pos_ = 0;
      if (end_ == 0) return false;
    }
    byte = buffer_[pos_++];
    ++consumed_;
    return true;
  }
  std::uint64_t consumed() const { return consumed_; }

 private:
  SourceFile& file_;
  std::uint8_t buffer_[64 * 1024];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t consumed_ = 0;
};

class IndexWriter {
 public:
  IndexWriter(const BmpLayout& layout, RgbImage& image) : layout_(layout), image_(image) {}

  void Put(std::uint8_t index) {
    if (x_ < layout_.width && y_ < layout_.height) {
      // Rows count in stored order, so in a bottom-up image of height 10 the cursor's row 0 lands
      // on image row 9.
      std::uint32_t row = layout_.topDown ? y_ : layout_.height - 1 - y_;
      std::uint8_t* out = image_.row(row) + std::size_t{x_} * 3;
      if (index < layout_.palette.size()) {
        std::memcpy(out, layout_.palette[index].data(), 3);
      } else {
        out[0] = out[1] = out[2] = 0;
      }
    }
    // Advances for dropped pixels too: a run past the right edge does not wrap into the next row,
    // which only an end of line or a delta reaches.
    ++x_;
  }
  void EndOfLine() {
    x_ = 0;
    ++y_;
  }
  void Delta(std::uint8_t dx, std::uint8_t dy) {
    x_ += dx;
    y_ += dy;
  }
  // Past the last row nothing more can be written.
  bool Done() const { return y_ >= layout_.height; }

 private:
  const BmpLayout& layout_;
  RgbImage& image_;
  // Kept in 64 bits: deltas and runs may push them far beyond the image, never round.
  std::uint64_t x_ = 0;
  std::uint64_t y_ = 0;
};

}  // namespace

bool DecodeBmpRle(SourceFile& file, const BmpLayout& layout, RgbImage& image) {
  const bool rle4 = layout.encoding == BmpEncoding::kRle4;
  file.Seek(layout.pixelOffset);
  ByteStream in(file);
  IndexWriter out(layout, image);
  std::uint8_t count = 0;
  std::uint8_t value = 0;
  while (!out.Done() && in.Next(count) && in.Next(value)) {
    if (count != kEscape) {
      for (unsigned i = 0; i < count; ++i) {
        // In RLE4 the value holds two alternating indices, high nibble first: count 5 with 0x3A
        // paints 3, A, 3, A, 3.
        out.Put(rle4 ? ((i & 1) ? value & 0x0F : value >> 4) : value);
      }
      continue;
    }
    if (value == kEndOfLine) {
      out.EndOfLine();
    } else if (value == kEndOfBitmap) {
      break;
    } else if (value == kDelta) {
      std::uint8_t dx = 0;
      std::uint8_t dy = 0;
      if (!in.Next(dx) || !in.Next(dy)) break;
      out.Delta(dx, dy);
    } else {
      // Absolute run of `value` pixels, its bytes padded to a 16-bit boundary.
      const unsigned pixels = value;
      // Five RLE4 pixels take three bytes, the last low nibble being unused; the odd byte count
      // then means one padding byte follows.
      const unsigned bytes = rle4 ? (pixels + 1) / 2 : pixels;
      unsigned written = 0;
      std::uint8_t byte = 0;
      bool cut = false;
      for (unsigned b = 0; b < bytes && !cut; ++b) {
        if (!in.Next(byte)) {
          cut = true;
          break;
        }
        if (rle4) {
          out.Put(byte >> 4);
          if (++written < pixels) {
            out.Put(byte & 0x0F);
            ++written;
          }
        } else {
          out.Put(byte);
        }
      }
      if (cut) break;
      if (bytes & 1) {
        if (!in.Next(byte)) break;
      }
    }
  }
  // Truncated data still succeeds once a byte has been read, which keeps the pixels already
  // painted.
  return in.consumed() > 0;
}

}  // namespace gdiplus
