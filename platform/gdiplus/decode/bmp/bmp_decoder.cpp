// BMP, our own reader: uncompressed rows of every bit depth, bit fields and RLE.
#include "platform/gdiplus/decode/bmp/bmp_decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/gdiplus/decode/bmp/bmp_header.h"
#include "platform/gdiplus/decode/bmp/bmp_icc.h"
#include "platform/gdiplus/decode/bmp/bmp_rle.h"
#include "platform/gdiplus/decode/composite.h"
#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/image_buffer.h"

namespace gdiplus {
namespace {

// One colour channel of a bit-field pixel, scaled from its own width to 8 bits.
class Channel {
 public:
  explicit Channel(std::uint32_t mask)
      : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), max_(mask ? mask >> shift_ : 0) {}

  bool present() const { return mask_ != 0; }
  std::uint8_t Get(std::uint32_t pixel) const {
    if (max_ == 0) return 0;
    std::uint64_t v = (pixel & mask_) >> shift_;
    return static_cast<std::uint8_t>((v * 255 + max_ / 2) / max_);
  }

 private:
  std::uint32_t mask_;
  int shift_;
  std::uint32_t max_;
};

class BmpDecoder final : public Decoder {
 public:
  BmpDecoder(SourceFile file, BmpLayout layout)
      : file_(std::move(file)),
        layout_(std::move(layout)),
        red_(layout_.masks[0]),
        green_(layout_.masks[1]),
        blue_(layout_.masks[2]),
        alpha_(layout_.masks[3]) {
    info_.width = layout_.width;
    info_.height = layout_.height;
    info_.dpiX = layout_.dpiX;
    info_.dpiY = layout_.dpiY;
    info_.profile.icc = ReadBmpIccProfile(file_);
  }

  std::unique_ptr<RowReader> OpenRowReader() override;

  Status DecodeRows(RowSink& sink, std::uint32_t, std::uint32_t) override {
    if (layout_.encoding == BmpEncoding::kRle8 || layout_.encoding == BmpEncoding::kRle4) {
      return DecodeRle(sink);
    }
    std::vector<std::uint8_t> row;
    try {
      row.resize(layout_.rowBytes);
    } catch (const std::bad_alloc&) {
      return OutOfMemory;
    }
    if (const Status status = sink.Begin(layout_.width, layout_.height, 1); status != Ok) {
      return status;
    }
    const std::size_t rowBytes = std::size_t{layout_.width} * 3;
    for (std::uint32_t y = 0; y < layout_.height; ++y) {
      std::uint8_t* out = sink.Next(1);
      if (out == nullptr) break;
      const bool decoded = ReadRow(y, row, out);
      if (!decoded) FillWhite(out, 1, 0, rowBytes);
      sink.Commit(decoded);
    }
    return Ok;
  }

  // Image row y, wherever the file keeps it: a bottom-up file is read from its end backwards,
  // so the rows still come out top first without holding the image. A row cut short by the
  // end of the file keeps its complete pixels, white after them; false when it has none.
  // Reads at the row's own offset and changes nothing, so readers on several threads can
  // share the decoder.
  bool ReadRow(std::uint32_t y, std::vector<std::uint8_t>& row, std::uint8_t* out) const {
    const std::uint32_t stored = layout_.topDown ? y : layout_.height - 1 - y;
    const std::size_t got = file_.ReadAt(
        layout_.pixelOffset + std::uint64_t{stored} * layout_.rowBytes, row.data(), row.size());
    const std::size_t pixels = std::min<std::size_t>(got * 8 / layout_.bitCount, layout_.width);
    if (pixels == 0) return false;
    if (pixels < layout_.width) FillWhite(out, 1, 0, std::size_t{layout_.width} * 3);
    ConvertRow(row.data(), out, pixels);
    return true;
  }
  std::size_t rowBytes() const { return layout_.rowBytes; }
  std::size_t outBytes() const { return std::size_t{layout_.width} * 3; }

 private:
  // Run-length codes can move anywhere in the image (deltas, end of line), so the image is
  // decoded whole first and then delivered.
  Status DecodeRle(RowSink& sink) {
    RgbImage image;
    if (const Status status = AllocateWhite(image, layout_.width, layout_.height); status != Ok) {
      return status;
    }
    const bool any = DecodeBmpRle(file_, layout_, image);
    return DeliverWhole(sink, image, any);
  }

  void ConvertRow(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const {
    switch (layout_.encoding) {
      case BmpEncoding::kIndexed: {
        const unsigned bits = layout_.bitCount;
        const unsigned mask = (1u << bits) - 1;
        for (std::size_t x = 0; x < pixels; ++x, out += 3) {
          std::size_t bit = x * bits;
          unsigned index = (in[bit / 8] >> (8 - bits - bit % 8)) & mask;
          if (index < layout_.palette.size()) {
            std::memcpy(out, layout_.palette[index].data(), 3);
          } else {
            out[0] = out[1] = out[2] = 0;
          }
        }
        break;
      }
      case BmpEncoding::kBgr24:
        for (std::size_t x = 0; x < pixels; ++x, in += 3, out += 3) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        }
        break;
      case BmpEncoding::kBitfields: {
        const bool wide = layout_.bitCount == 32;
        for (std::size_t x = 0; x < pixels; ++x, out += 3) {
          std::uint32_t p = 0;
          if (wide) {
            p = std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8 | std::uint32_t{in[2]} << 16 |
                std::uint32_t{in[3]} << 24;
            in += 4;
          } else {
            p = std::uint32_t{in[0]} | std::uint32_t{in[1]} << 8;
            in += 2;
          }
          std::uint8_t r = red_.Get(p);
          std::uint8_t g = green_.Get(p);
          std::uint8_t b = blue_.Get(p);
          if (alpha_.present()) {
            std::uint8_t a = alpha_.Get(p);
            r = OverWhite(r, a);
            g = OverWhite(g, a);
            b = OverWhite(b, a);
          }
          out[0] = r;
          out[1] = g;
          out[2] = b;
        }
        break;
      }
      case BmpEncoding::kRle8:
      case BmpEncoding::kRle4:
        break;  // decoded by DecodeBmpRle
    }
  }

  SourceFile file_;
  BmpLayout layout_;
  Channel red_;
  Channel green_;
  Channel blue_;
  Channel alpha_;
};

// Each reader has its own row buffer; the decoder it reads through is not changed by it.
class BmpRowReader final : public RowReader {
 public:
  explicit BmpRowReader(const BmpDecoder& decoder) : decoder_(decoder), row_(decoder.rowBytes()) {}

  bool Read(std::uint32_t y, std::uint8_t* out) override {
    const bool decoded = decoder_.ReadRow(y, row_, out);
    if (!decoded) FillWhite(out, 1, 0, decoder_.outBytes());
    return decoded;
  }

 private:
  const BmpDecoder& decoder_;
  std::vector<std::uint8_t> row_;
};

std::unique_ptr<RowReader> BmpDecoder::OpenRowReader() {
  if (layout_.encoding == BmpEncoding::kRle8 || layout_.encoding == BmpEncoding::kRle4) {
    return nullptr;
  }
  return std::make_unique<BmpRowReader>(*this);
}

}  // namespace

std::unique_ptr<Decoder> MakeBmpDecoder(SourceFile file, BmpLayout layout) {
  return std::make_unique<BmpDecoder>(std::move(file), std::move(layout));
}

Status OpenBmpDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  BmpLayout layout;
  Status status = ReadBmpHeader(file, layout);
  if (status != Ok) return status;
  decoder = MakeBmpDecoder(std::move(file), std::move(layout));
  return Ok;
}

}  // namespace gdiplus
