// Icon files: our directory reader picks the entry (ico_directory.h); a PNG entry is read by
// libspng and a DIB entry by our BMP reader, each from the entry's own byte range. A DIB
// without alpha takes its transparency from the 1-bit mask below its colour rows.
#include <algorithm>
#include <memory>
#include <utility>

#include "platform/gdiplus/decode/bmp/bmp_decoder.h"
#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/ico/ico_directory.h"

namespace gdiplus {
namespace {

constexpr std::uint32_t kColourMasks32 = 0x00FFFFFF;
constexpr std::uint32_t kAlphaMask32 = 0xFF000000;
// The longest rows a DIB entry has (256 pixels of 32 bits) and its mask's (1 bit a pixel).
constexpr std::size_t kMaxColourRowBytes = kIcoLargestListedSide * 4;
constexpr std::size_t kMaxMaskRowBytes = kIcoLargestListedSide / 8;

std::size_t MaskRowBytes(std::uint32_t width) { return ((std::size_t{width} + 31) / 32) * 4; }

// Whether the fourth byte of a 32-bit DIB's pixels is alpha: icons write it so, but one that
// is 0 throughout is an older icon that keeps its transparency in the mask.
bool HasAlpha(const SourceFile& dib, const BmpLayout& layout) {
  std::uint8_t row[kMaxColourRowBytes];
  const std::size_t rowBytes = std::min(layout.rowBytes, sizeof row);
  for (std::uint32_t y = 0; y < layout.height; ++y) {
    const std::size_t got =
        dib.ReadAt(layout.pixelOffset + std::uint64_t{y} * layout.rowBytes, row, rowBytes);
    for (std::size_t x = 3; x < got; x += 4) {
      if (row[x] != 0) return true;
    }
  }
  return false;
}

// Passes the entry's rows on, white where the mask marks a pixel transparent. The mask's rows
// are bottom-up like the colour rows and lie right after them; a set bit is transparent.
class MaskedSink final : public RowSink {
 public:
  MaskedSink(RowSink& sink, const SourceFile& dib, std::uint64_t maskOffset, std::uint32_t width,
             std::uint32_t height)
      : sink_(sink), dib_(dib), maskOffset_(maskOffset), width_(width), height_(height) {}

  Status Begin(std::uint32_t width, std::uint32_t height, std::uint32_t bandRows) override {
    return sink_.Begin(width, height, bandRows);
  }
  std::uint8_t* Next(std::uint32_t count) override {
    rows_ = sink_.Next(count);
    count_ = rows_ != nullptr ? count : 0;
    return rows_;
  }
  void Commit(bool decoded) override {
    for (std::uint32_t r = 0; r < count_ && next_ < height_; ++r, ++next_) {
      ApplyMask(next_, rows_ + r * sink_.Stride());
    }
    count_ = 0;
    sink_.Commit(decoded);
  }
  std::size_t Stride() const override { return sink_.Stride(); }

 private:
  void ApplyMask(std::uint32_t y, std::uint8_t* row) const {
    // A mask cut short by the end of the entry leaves its pixels opaque.
    std::uint8_t mask[kMaxMaskRowBytes] = {};
    const std::size_t rowBytes = MaskRowBytes(width_);
    dib_.ReadAt(maskOffset_ + std::uint64_t{height_ - 1 - y} * rowBytes, mask,
                std::min(rowBytes, sizeof mask));
    for (std::uint32_t x = 0; x < width_; ++x) {
      if (mask[x / 8] & (0x80u >> (x % 8))) std::fill_n(row + std::size_t{x} * 3, 3, 0xFF);
    }
  }

  RowSink& sink_;
  const SourceFile& dib_;
  std::uint64_t maskOffset_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::uint8_t* rows_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint32_t next_ = 0;
};

class IcoDecoder final : public Decoder {
 public:
  explicit IcoDecoder(std::unique_ptr<Decoder> entry) : entry_(std::move(entry)) {
    info_ = entry_->info();
  }
  // A DIB entry without alpha: `dib` is its byte range, the mask at `maskOffset` in it.
  IcoDecoder(std::unique_ptr<Decoder> entry, SourceFile dib, std::uint64_t maskOffset)
      : IcoDecoder(std::move(entry)) {
    dib_ = std::move(dib);
    maskOffset_ = maskOffset;
    masked_ = true;
  }

  Status DecodeRows(RowSink& sink, std::uint32_t minWidth, std::uint32_t minHeight) override {
    if (!masked_) return entry_->Decode(sink, minWidth, minHeight);
    MaskedSink masked(sink, dib_, maskOffset_, info_.width, info_.height);
    return entry_->Decode(masked, minWidth, minHeight);
  }

 private:
  std::unique_ptr<Decoder> entry_;
  SourceFile dib_;
  std::uint64_t maskOffset_ = 0;
  bool masked_ = false;
};

// The chosen DIB entry's layout cut to its colour rows, with alpha where it has some.
Status OpenDibEntry(const SourceFile& file, IcoEntry& entry, std::unique_ptr<Decoder>& decoder) {
  BmpLayout layout = std::move(entry.dib);
  layout.height = entry.height;
  SourceFile dib = file.Slice(entry.offset, entry.bytes);
  if (layout.bitCount == 32 && layout.masks[3] == 0 &&
      (layout.masks[0] | layout.masks[1] | layout.masks[2]) == kColourMasks32 &&
      HasAlpha(dib, layout)) {
    layout.masks[3] = kAlphaMask32;
  }
  const bool masked = layout.masks[3] == 0;
  const std::uint64_t maskOffset =
      layout.pixelOffset + std::uint64_t{layout.height} * layout.rowBytes;
  std::unique_ptr<Decoder> rows =
      MakeBmpDecoder(file.Slice(entry.offset, entry.bytes), std::move(layout));
  if (masked) {
    decoder = std::make_unique<IcoDecoder>(std::move(rows), std::move(dib), maskOffset);
  } else {
    decoder = std::make_unique<IcoDecoder>(std::move(rows));
  }
  return Ok;
}

}  // namespace

Status OpenIcoDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  IcoEntry entry;
  if (const Status status = ChooseIcoEntry(file, entry); status != Ok) return status;
  if (!entry.png) return OpenDibEntry(file, entry, decoder);
  std::unique_ptr<Decoder> png;
  if (const Status status = OpenPngDecoder(file.Slice(entry.offset, entry.bytes), png);
      status != Ok) {
    return status;
  }
  // libspng reads the header the directory's reader checked; a different size now means the
  // entry is not what it seemed.
  if (png->info().width != entry.width || png->info().height != entry.height) {
    return UnknownImageFormat;
  }
  decoder = std::make_unique<IcoDecoder>(std::move(png));
  return Ok;
}

}  // namespace gdiplus
