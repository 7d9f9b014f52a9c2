// WebP through libwebp: lossy, lossless, alpha, and the first frame of an animation. The
// bitstream is fed to libwebp's incremental decoder from the file in pieces, shrunk by its
// rescaler while decoding, and its rows are handed on as they are complete.
#include <webp/decode.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/exif_fields.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/decode/webp/webp_canvas_rows.h"
#include "platform/gdiplus/decode/webp/webp_container.h"
#include "platform/gdiplus/exif/exif_structure.h"
#include "platform/gdiplus/exif/exif_tags.h"
#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {
namespace {

// Enough of a VP8 or VP8L chunk for libwebp to read the bitstream's size and alpha bit.
constexpr std::size_t kFeatureBytes = 64;
// A lossy picture without alpha is fed by appending: libwebp keeps only what it has not
// decoded yet, so small pieces keep little in memory. Lossless and alpha data are kept whole
// by libwebp either way; they are read into one buffer that libwebp decodes in place, in
// larger pieces, since a lossless decoder that runs out of data decodes its last rows again.
constexpr std::size_t kAppendPieceBytes = 64 * 1024;
constexpr std::size_t kInPlacePieceBytes = 1024 * 1024;
constexpr int kFormatLossless = 2;  // WebPBitstreamFeatures::format

// libwebp's reason where it is ours to report; anything else is what the failed step means.
Status StatusOfWebpError(VP8StatusCode code, Status otherwise) {
  return code == VP8_STATUS_OUT_OF_MEMORY ? OutOfMemory : otherwise;
}

// The incremental decoder and the picture it decodes into, freed together.
class IncrementalDecoder {
 public:
  IncrementalDecoder() { WebPInitDecoderConfig(&config_); }
  ~IncrementalDecoder() {
    if (idec_ != nullptr) WebPIDelete(idec_);
    WebPFreeDecBuffer(&config_.output);
  }
  IncrementalDecoder(const IncrementalDecoder&) = delete;
  IncrementalDecoder& operator=(const IncrementalDecoder&) = delete;

  WebPDecoderConfig& config() { return config_; }
  bool Start() {
    idec_ = WebPIDecode(nullptr, 0, &config_);
    return idec_ != nullptr;
  }
  WebPIDecoder* get() const { return idec_; }

 private:
  WebPDecoderConfig config_{};
  WebPIDecoder* idec_ = nullptr;
};

struct DecodeSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// Shrink on load: libwebp's rescaler averages the decoded rows down to any size as they come,
// which costs less than handing over every full row and keeps the decoded picture small. The
// caller asks for twice its target, so that a real reduction is left for the scaler's filter;
// we take the smallest size with the stored ratio (rounded up) that still covers that minimum
// on both axes.
DecodeSize ScaledSize(std::uint32_t width, std::uint32_t height, std::uint32_t minWidth,
                      std::uint32_t minHeight) {
  std::uint64_t w = 0;
  std::uint64_t h = 0;
  if (std::uint64_t{minWidth} * height >= std::uint64_t{minHeight} * width) {
    w = minWidth;
    h = (std::uint64_t{minWidth} * height + width - 1) / width;
  } else {
    h = minHeight;
    w = (std::uint64_t{minHeight} * width + height - 1) / height;
  }
  return {static_cast<std::uint32_t>(std::clamp<std::uint64_t>(w, 1, width)),
          static_cast<std::uint32_t>(std::clamp<std::uint64_t>(h, 1, height))};
}

class WebpDecoder final : public Decoder {
 public:
  explicit WebpDecoder(SourceFile file) : file_(std::move(file)) {}

  Status ReadHeader() {
    if (const Status status = ReadWebpLayout(file_, layout_); status != Ok) return status;
    if (layout_.extended) {
      const Status status = CheckSourceSize(layout_.canvasWidth, layout_.canvasHeight);
      if (status != Ok) return status;
    }
    WebpBitstream& picture = layout_.picture;
    std::uint8_t head[kFeatureBytes];
    const std::size_t got = file_.ReadAt(picture.imageChunk, head, sizeof head);
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(head, got, &features) != VP8_STATUS_OK) return UnknownImageFormat;
    if (!layout_.extended) {
      const Status status = CheckSourceSize(features.width, features.height);
      if (status != Ok) return status;
      layout_.canvasWidth = picture.width = static_cast<std::uint32_t>(features.width);
      layout_.canvasHeight = picture.height = static_cast<std::uint32_t>(features.height);
    } else if (static_cast<std::uint32_t>(features.width) != picture.width ||
               static_cast<std::uint32_t>(features.height) != picture.height) {
      // libwebp refuses a bitstream of another size than its canvas or frame says.
      return UnknownImageFormat;
    }
    info_.width = layout_.canvasWidth;
    info_.height = layout_.canvasHeight;
    alpha_ = picture.alphaChunk || features.has_alpha;
    lossless_ = features.format == kFormatLossless;
    ReadMetadata();
    return Ok;
  }

  Status DecodeRows(RowSink& sink, std::uint32_t minWidth, std::uint32_t minHeight) override {
    const WebpBitstream& picture = layout_.picture;
    // A frame smaller than the canvas is placed on it at full size: shrunk, its place would be
    // rounded apart from its neighbours'.
    const bool wholeCanvas = picture.width == info_.width && picture.height == info_.height;
    const DecodeSize size = wholeCanvas ? ScaledSize(info_.width, info_.height, minWidth, minHeight)
                                        : DecodeSize{picture.width, picture.height};
    IncrementalDecoder decoder;
    WebPDecoderConfig& config = decoder.config();
    config.output.colorspace = alpha_ ? MODE_RGBA : MODE_RGB;
    // A second thread filters and converts the rows while the first decodes the next ones.
    config.options.use_threads = 1;
    if (size.width != picture.width || size.height != picture.height) {
      config.options.use_scaling = 1;
      config.options.scaled_width = static_cast<int>(size.width);
      config.options.scaled_height = static_cast<int>(size.height);
    }
    if (!decoder.Start()) return OutOfMemory;

    const CanvasPlacement placement =
        wholeCanvas ? CanvasPlacement{size.width, size.height, 0, 0, size.width, size.height}
                    : CanvasPlacement{info_.width, info_.height,  picture.x,
                                      picture.y,   picture.width, picture.height};
    if (const Status status = sink.Begin(placement.canvasWidth, placement.canvasHeight, 1);
        status != Ok) {
      return status;
    }
    CanvasRows rows(sink, placement, alpha_);
    const VP8StatusCode code = Feed(decoder.get(), rows);
    if (code == VP8_STATUS_OK) rows.FinishCanvas();
    // A cut or damaged file keeps the rows libwebp gave; the sink pads the rest white.
    return code == VP8_STATUS_OUT_OF_MEMORY ? StatusOfWebpError(code, GenericError) : Ok;
  }

 private:
  // The picture's chunks, piece by piece, each followed by the rows that became complete.
  // VP8_STATUS_OK once the picture is decoded; SUSPENDED when the file ended first.
  VP8StatusCode Feed(WebPIDecoder* idec, CanvasRows& rows) {
    const WebpBitstream& picture = layout_.picture;
    const std::uint64_t total = picture.end - picture.begin;
    const bool append = !lossless_ && !alpha_;
    const std::size_t piece = append ? kAppendPieceBytes : kInPlacePieceBytes;
    const std::uint64_t held = append ? std::min<std::uint64_t>(piece, total) : total;
    std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[held]);
    if (buffer == nullptr) return VP8_STATUS_OUT_OF_MEMORY;
    VP8StatusCode code = VP8_STATUS_SUSPENDED;
    std::uint64_t filled = 0;
    while (code == VP8_STATUS_SUSPENDED && filled < total && !rows.stopped()) {
      std::uint8_t* dest = append ? buffer.get() : buffer.get() + filled;
      const std::size_t got =
          file_.ReadAt(picture.begin + filled, dest,
                       static_cast<std::size_t>(std::min<std::uint64_t>(piece, total - filled)));
      if (got == 0) break;
      filled += got;
      code = append ? WebPIAppend(idec, dest, got)
                    : WebPIUpdate(idec, buffer.get(), static_cast<std::size_t>(filled));
      int lastY = 0;
      int stride = 0;
      const std::uint8_t* pixels = WebPIDecGetRGB(idec, &lastY, nullptr, nullptr, &stride);
      if (pixels != nullptr && lastY > 0) {
        rows.Deliver(pixels, static_cast<std::size_t>(stride), static_cast<std::uint32_t>(lastY));
      }
    }
    return code;
  }

  // The profile goes with the pixels as they are; the EXIF block gives the orientation and the
  // resolution, and both it and XMP are kept for the copy. A block too large is left behind.
  void ReadMetadata() {
    info_.profile = {ReadPayload(layout_.iccp, limits::kMaxIccProfileBytes), false};
    info_.metadata.xmp = ReadPayload(layout_.xmp, limits::kMaxMetadataBlockBytes);
    const std::vector<std::uint8_t> payload =
        ReadPayload(layout_.exif, limits::kMaxMetadataBlockBytes + sizeof exif::kExifHeader);
    const exif::Bytes block = exif::WithoutExifHeader(payload);
    const ExifFields fields = ParseExif(block.data(), block.size());
    info_.orientation = fields.orientation;
    TakeExifResolution(fields, info_.dpiX, info_.dpiY);
    if (exif::StartsWithByteOrderMark(block) && block.size() <= limits::kMaxMetadataBlockBytes) {
      info_.metadata.exif.assign(block.begin(), block.end());
    }
  }

  // The whole payload, or nothing when it is larger than `limit` or the file ends inside it.
  std::vector<std::uint8_t> ReadPayload(const WebpChunk& chunk, std::uint32_t limit) const {
    std::vector<std::uint8_t> bytes;
    if (!chunk.present() || chunk.size > limit) return bytes;
    bytes.resize(chunk.size);
    if (file_.ReadAt(chunk.offset, bytes.data(), bytes.size()) != bytes.size()) bytes.clear();
    return bytes;
  }

  SourceFile file_;
  WebpLayout layout_;
  bool alpha_ = false;
  bool lossless_ = false;
};

}  // namespace

Status OpenWebpDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  return OpenIfHeaderReads<WebpDecoder>(std::move(file), decoder);
}

}  // namespace gdiplus
