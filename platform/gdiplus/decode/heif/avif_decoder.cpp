// AVIF through libavif (with dav1d): the primary image, or a sequence's first frame; alpha
// composed over white; samples of more than 8 bits rounded to 8. libavif keeps the AV1
// decoder's own planes and converts them to RGB on request, so the rows are converted a band
// at a time as they go to the sink, and the decode holds the YUV planes and nothing more.
// What libavif refuses at open (pictures beyond one AV1 frame's largest size, files breaking
// a rule libheif does not hold them to) is left to libheif. Its rotation and
// mirroring (irot, imir) become the orientation the drawing applies; the
// crop (clap) is applied here.
#include <avif/avif.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "platform/gdiplus/decode/composite.h"
#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/exif_fields.h"
#include "platform/gdiplus/decode/heif/avif_file_reader.h"
#include "platform/gdiplus/decode/heif/heif_colour.h"
#include "platform/gdiplus/decode/heif/heif_grid.h"
#include "platform/gdiplus/decode/heif/heif_metadata.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {
namespace {

// Rows converted and handed to the sink at once; even, so that a band starts on a row of its
// own chroma in 4:2:0.
constexpr std::uint32_t kBandRows = 16;
// dav1d splits a picture between threads by tiles; past eight, a photo gains little.
constexpr unsigned kMaxThreads = 8;

struct DecoderFreer {
  void operator()(avifDecoder* decoder) const { avifDecoderDestroy(decoder); }
};
struct ImageFreer {
  void operator()(avifImage* image) const { avifImageDestroy(image); }
};

Status StatusOfAvifResult(avifResult result, Status otherwise) {
  return result == AVIF_RESULT_OUT_OF_MEMORY ? OutOfMemory : otherwise;
}

// irot turns anticlockwise by angle * 90 degrees, then imir exchanges left and right (mode
// 1) or top and bottom (mode 0): as the EXIF orientation that undoes the same.
int OrientationOf(const avifImage& image) {
  const int angle = image.transformFlags & AVIF_TRANSFORM_IROT ? image.irot.angle & 3 : 0;
  if (!(image.transformFlags & AVIF_TRANSFORM_IMIR)) {
    static constexpr int kTurned[4] = {1, 8, 3, 6};
    return kTurned[angle];
  }
  static constexpr int kMirroredLeftRight[4] = {2, 7, 4, 5};
  static constexpr int kMirroredTopBottom[4] = {4, 5, 2, 7};
  return image.imir.mode == 1 ? kMirroredLeftRight[angle] : kMirroredTopBottom[angle];
}

class AvifDecoder final : public Decoder {
 public:
  explicit AvifDecoder(SourceFile file) : file_(std::move(file)) {}

  Status ReadHeader() {
    decoder_.reset(avifDecoderCreate());
    if (!decoder_) return OutOfMemory;
    avifDecoder* decoder = decoder_.get();
    // libavif gives each tile of a grid its own AV1 decoder, all alive at once and run one
    // after another: with a thread each, a phone's 48 tiles decode in less time and memory
    // than with eight each (0.26 s and 100 MiB against 0.8 s and 190 MiB, avifdec at
    // 4032 x 3024), and as many threads as tiles are alive, not eight times as many.
    decoder->maxThreads =
        PrimaryItemIsGrid(file_)
            ? 1
            : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads));
    decoder->imageSizeLimit = limits::kMaxAv1FramePixels;
    decoder->imageDimensionLimit = limits::kMaxAv1FrameSide;
    decoder->imageCountLimit = limits::kMaxAvifSequenceFrames;
    // A clean aperture that breaks the rules is ignored rather than the picture refused.
    decoder->strictFlags = AVIF_STRICT_DISABLED;
    avifIO* io = NewSourceFileAvifIO(file_);
    if (io == nullptr) return OutOfMemory;
    avifDecoderSetIO(decoder, io);
    const avifResult parsed = avifDecoderParse(decoder);
    // libavif says no more than "parse failed" for a size beyond its limits; its message tells.
    if (parsed != AVIF_RESULT_OK && std::strstr(decoder->diag.error, "too large") != nullptr) {
      return OutOfMemory;
    }
    if (parsed != AVIF_RESULT_OK) return StatusOfAvifResult(parsed, UnknownImageFormat);

    const avifImage& image = *decoder->image;
    crop_ = {0, 0, image.width, image.height};
    if (image.transformFlags & AVIF_TRANSFORM_CLAP) {
      avifCropRect clap{};
      // libavif writes its reason for a clap it cannot use into the diagnostics it is given.
      if (avifCropRectConvertCleanApertureBox(&clap, &image.clap, image.width, image.height,
                                              image.yuvFormat, &decoder->diag)) {
        crop_ = clap;
      }
    }
    if (const Status status = CheckSourceSize(crop_.width, crop_.height); status != Ok) {
      return status;
    }
    info_.width = crop_.width;
    info_.height = crop_.height;
    // The EXIF orientation is not read: the format says irot and imir alone turn the picture.
    info_.orientation = OrientationOf(image);
    if (image.icc.size > 0 && image.icc.size <= limits::kMaxIccProfileBytes) {
      info_.profile.icc.assign(image.icc.data, image.icc.data + image.icc.size);
      info_.profile.greyPixels = IsGreyProfile(info_.profile.icc);
    } else if (image.icc.size == 0) {
      CicpColour cicp;
      cicp.primaries = image.colorPrimaries;
      cicp.transfer = image.transferCharacteristics;
      avifColorPrimariesGetValues(image.colorPrimaries, cicp.xy);
      info_.profile.icc = ProfileOfCicp(cicp);
    }
    if (image.exif.size > 0) info_.metadata.exif = ExifOfItem(image.exif.data, image.exif.size);
    if (image.xmp.size > 0 && image.xmp.size <= limits::kMaxMetadataBlockBytes) {
      info_.metadata.xmp.assign(image.xmp.data, image.xmp.data + image.xmp.size);
    }
    TakeExifResolution(ParseExif(info_.metadata.exif.data(), info_.metadata.exif.size()),
                       info_.dpiX, info_.dpiY);
    return Ok;
  }

  Status DecodeRows(RowSink& sink, std::uint32_t, std::uint32_t) override {
    avifDecoder* decoder = decoder_.get();
    // The first image every time: a sequence shows its first frame, and a second decode starts
    // from the same place as the first.
    const avifResult decoded = avifDecoderNthImage(decoder, 0);
    if (decoded != AVIF_RESULT_OK) return StatusOfAvifResult(decoded, GenericError);
    const Status status = Deliver(sink, *decoder->image);
    // The planes are the AV1 decoder's; they are let go until the next decode.
    avifDecoderReset(decoder);
    return status;
  }

 private:
  Status Deliver(RowSink& sink, const avifImage& image) {
    // A frame other than the header promised (a damaged or lying file) is not shown: the
    // header's size is what the copy is made for.
    if (image.width < crop_.x + crop_.width || image.height < crop_.y + crop_.height) {
      return GenericError;
    }
    const std::uint32_t width = crop_.width;
    const bool alpha = image.alphaPlane != nullptr;
    std::vector<std::uint8_t> band;
    try {
      band.resize(std::size_t{width} * (alpha ? 4 : 3) * kBandRows);
    } catch (const std::bad_alloc&) {
      return OutOfMemory;
    }
    if (const Status status = sink.Begin(info_.width, info_.height, kBandRows); status != Ok) {
      return status;
    }
    const std::size_t rowBytes = std::size_t{info_.width} * 3;
    for (std::uint32_t y0 = 0; y0 < info_.height; y0 += kBandRows) {
      const std::uint32_t count = std::min(kBandRows, info_.height - y0);
      std::uint8_t* rows = sink.Next(count);
      if (rows == nullptr) return Ok;
      const bool converted = Convert(image, y0, count, width, alpha, band.data());
      for (std::uint32_t r = 0; r < count; ++r) {
        std::uint8_t* out = rows + r * sink.Stride();
        if (!converted) {
          std::memset(out, 0xFF, rowBytes);
          continue;
        }
        const std::uint8_t* in = band.data() + std::size_t{r} * width * (alpha ? 4 : 3);
        if (alpha) {
          for (std::uint32_t x = 0; x < width; ++x, in += 4, out += 3) {
            out[0] = OverWhite(in[0], in[3]);
            out[1] = OverWhite(in[1], in[3]);
            out[2] = OverWhite(in[2], in[3]);
          }
        } else {
          std::memcpy(out, in, std::size_t{width} * 3);
        }
      }
      sink.Commit(converted);
    }
    return Ok;
  }

  // `rows` rows of the cropped picture from row y0 into `out`, 8-bit RGB or RGBA, through a
  // view of the planes (no copy of them). Nearest-neighbour chroma, so that a band converts
  // exactly as the whole would.
  bool Convert(const avifImage& image, std::uint32_t y0, std::uint32_t rows, std::uint32_t width,
               bool alpha, std::uint8_t* out) const {
    const std::unique_ptr<avifImage, ImageFreer> view(avifImageCreateEmpty());
    if (!view) return false;
    const avifCropRect rect{crop_.x, crop_.y + y0, width, rows};
    if (avifImageSetViewRect(view.get(), &image, &rect) != AVIF_RESULT_OK) return false;
    avifRGBImage rgb;
    avifRGBImageSetDefaults(&rgb, view.get());
    rgb.format = alpha ? AVIF_RGB_FORMAT_RGBA : AVIF_RGB_FORMAT_RGB;
    rgb.depth = 8;
    rgb.chromaUpsampling = AVIF_CHROMA_UPSAMPLING_NEAREST;
    // libyuv's 8-bit paths are fast and near enough; from more bits libavif's own rounds.
    rgb.avoidLibYUV = image.depth > 8 ? AVIF_TRUE : AVIF_FALSE;
    rgb.pixels = out;
    rgb.rowBytes = width * (alpha ? 4 : 3);
    return avifImageYUVToRGB(view.get(), &rgb) == AVIF_RESULT_OK;
  }

  SourceFile file_;
  // After the file: its reader reads through the file, so it is destroyed first.
  std::unique_ptr<avifDecoder, DecoderFreer> decoder_;
  avifCropRect crop_{};
};

}  // namespace

Status OpenAvifDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  return OpenIfHeaderReads<AvifDecoder>(std::move(file), decoder);
}

}  // namespace gdiplus
