// PNG through libspng: every colour type and bit depth arrives as RGBA8 and is composed over
// white here.
#include <spng.h>

#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/gdiplus/decode/composite.h"
#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/decode/exif_fields.h"
#include "platform/gdiplus/decode/image_buffer.h"
#include "platform/gdiplus/decode/png/png_colour_chunks.h"
#include "platform/gdiplus/decode/png/png_metadata.h"
#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/resolution.h"

namespace gdiplus {
namespace {

constexpr std::uint8_t kPhysUnitMetre = 1;
constexpr std::uint8_t kInterlaceAdam7 = 1;

struct SpngContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using SpngContext = std::unique_ptr<spng_ctx, SpngContextDeleter>;

// libspng's reason where it is ours to report: memory it could not get, or chunks beyond the
// limits we set for it, are OutOfMemory; anything else is what the failed step means.
Status StatusOfSpngError(int err, Status otherwise) {
  return err == SPNG_EMEM || err == SPNG_ECHUNK_LIMITS ? OutOfMemory : otherwise;
}

int ReadFromSource(spng_ctx*, void* user, void* dest, std::size_t length) {
  auto* file = static_cast<SourceFile*>(user);
  return file->ReadExact(dest, length) ? 0 : SPNG_IO_EOF;
}

void ComposeRow(const std::uint8_t* rgba, std::uint8_t* rgb, std::uint32_t width) {
  for (std::uint32_t x = 0; x < width; ++x, rgba += 4, rgb += 3) {
    rgb[0] = OverWhite(rgba[0], rgba[3]);
    rgb[1] = OverWhite(rgba[1], rgba[3]);
    rgb[2] = OverWhite(rgba[2], rgba[3]);
  }
}

class PngDecoder final : public Decoder {
 public:
  explicit PngDecoder(SourceFile file) : file_(std::move(file)) {}

  Status ReadHeader() {
    file_.Seek(0);
    ctx_.reset(spng_ctx_new(0));
    if (!ctx_) return OutOfMemory;
    spng_ctx* ctx = ctx_.get();
    // A damaged text or metadata chunk costs us nothing: drop it rather than the image.
    spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    spng_set_image_limits(ctx, limits::kMaxSourceSide, limits::kMaxSourceSide);
    spng_set_chunk_limits(ctx, limits::kMaxPngChunkBytes, limits::kMaxPngChunkCacheBytes);
    spng_set_option(ctx, SPNG_CHUNK_COUNT_LIMIT, limits::kMaxPngChunkCount);
    if (spng_set_png_stream(ctx, ReadFromSource, &file_) != 0) return GenericError;

    spng_ihdr ihdr{};
    int err = spng_get_ihdr(ctx, &ihdr);
    if (err == SPNG_EWIDTH || err == SPNG_EHEIGHT || err == SPNG_EUSER_WIDTH ||
        err == SPNG_EUSER_HEIGHT) {
      return OutOfMemory;
    }
    if (err != 0) return StatusOfSpngError(err, UnknownImageFormat);
    Status status = CheckSourceSize(ihdr.width, ihdr.height);
    if (status != Ok) return status;
    info_.width = ihdr.width;
    info_.height = ihdr.height;
    interlaced_ = ihdr.interlace_method == kInterlaceAdam7;
    opaqueRgb8_ = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR && ihdr.bit_depth == 8;

    // This reads every chunk up to the first IDAT, checksums included, so a file whose header
    // is damaged fails here rather than when it is drawn. Metadata after the pixels is not
    // seen: the header is all that is read at open time.
    spng_phys phys{};
    err = spng_get_phys(ctx, &phys);
    if (err != 0 && err != SPNG_ECHUNKAVAIL) return StatusOfSpngError(err, UnknownImageFormat);
    if (err == 0 && phys.unit_specifier == kPhysUnitMetre) {
      info_.dpiX = DpiOrDefault(phys.ppu_x * kMetresPerInch);
      info_.dpiY = DpiOrDefault(phys.ppu_y * kMetresPerInch);
    }
    // A colour key makes pixels transparent: such an image must go through the composition.
    spng_trns trns{};
    const int trnsErr = spng_get_trns(ctx, &trns);
    if (trnsErr != 0 && trnsErr != SPNG_ECHUNKAVAIL) {
      return StatusOfSpngError(trnsErr, UnknownImageFormat);
    }
    if (trnsErr == 0) opaqueRgb8_ = false;
    // What the numbers mean; a damaged chunk is the same as none.
    const bool grey = ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE ||
                      ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA;
    spng_iccp iccp{};
    if (spng_get_iccp(ctx, &iccp) == 0 && iccp.profile != nullptr) {
      const auto* icc = reinterpret_cast<const std::uint8_t*>(iccp.profile);
      info_.profile = {{icc, icc + iccp.profile_len}, grey};
    } else {
      info_.profile = ProfileFromPngChunks(ctx, grey);
    }
    spng_exif exif{};
    if (spng_get_exif(ctx, &exif) == 0) {
      info_.orientation =
          ExifOrientation(reinterpret_cast<const std::uint8_t*>(exif.data), exif.length);
    }
    info_.metadata = ReadPngMetadata(ctx);
    return Ok;
  }

  Status DecodeRows(RowSink& sink, std::uint32_t, std::uint32_t) override {
    if (decoded_) {
      // libspng decodes once per context: read the file again from the start.
      Status status = ReadHeader();
      if (status != Ok) return status;
    }
    decoded_ = true;
    if (opaqueRgb8_ && !interlaced_) return DecodeOpaqueRgb8(sink);
    spng_ctx* ctx = ctx_.get();
    std::size_t imageBytes = 0;
    if (const int err = spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &imageBytes); err != 0) {
      return StatusOfSpngError(err, GenericError);
    }
    const std::size_t rowBytes = std::size_t{info_.width} * 4;

    // Adam7 rows are filled in over seven passes, so they need the whole RGBA image; plain
    // images go through one row at a time. Opaque white where nothing arrives.
    std::vector<std::uint8_t> rgba;
    try {
      rgba.assign(interlaced_ ? imageBytes : rowBytes, 0xFF);
    } catch (const std::bad_alloc&) {
      return OutOfMemory;
    }
    if (const int err = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8,
                                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
        err != 0) {
      return StatusOfSpngError(err, GenericError);
    }
    if (const Status status = sink.Begin(info_.width, info_.height, 1); status != Ok) {
      return status;
    }
    std::uint32_t rowsDone = 0;
    for (;;) {
      spng_row_info row{};
      if (spng_get_row_info(ctx, &row) != 0) break;
      std::uint8_t* dest = interlaced_ ? rgba.data() + row.row_num * rowBytes : rgba.data();
      int err = spng_decode_row(ctx, dest, rowBytes);
      // Truncated or damaged: keep what arrived. libspng reads the pixel data in blocks of
      // 8 KiB, so the rows of a last, incomplete block are lost with it.
      if (err != 0 && err != SPNG_EOI) break;
      ++rowsDone;
      if (!interlaced_) {
        std::uint8_t* out = sink.Next(1);
        if (out == nullptr) break;
        ComposeRow(dest, out, info_.width);
        sink.Commit(true);
      }
      if (err == SPNG_EOI) {
        ReadRecordAfterPixels();
        break;
      }
    }
    if (interlaced_ && rowsDone > 0) {
      for (std::uint32_t y = 0; y < info_.height; ++y) {
        std::uint8_t* out = sink.Next(1);
        if (out == nullptr) break;
        ComposeRow(rgba.data() + y * rowBytes, out, info_.width);
        sink.Commit(true);
      }
    }
    return Ok;
  }

 private:
  // 8-bit RGB without transparency, the commonest PNG there is, already has the rows' layout:
  // libspng decodes them straight into the sink, with nothing to compose.
  Status DecodeOpaqueRgb8(RowSink& sink) {
    spng_ctx* ctx = ctx_.get();
    if (const int err = spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGB8, SPNG_DECODE_PROGRESSIVE);
        err != 0) {
      return StatusOfSpngError(err, GenericError);
    }
    if (const Status status = sink.Begin(info_.width, info_.height, 1); status != Ok) {
      return status;
    }
    const std::size_t rowBytes = std::size_t{info_.width} * 3;
    for (;;) {
      std::uint8_t* out = sink.Next(1);
      if (out == nullptr) break;
      const int err = spng_decode_row(ctx, out, rowBytes);
      // As below: a truncated or damaged stream keeps the rows that arrived.
      if (err != 0 && err != SPNG_EOI) {
        FillWhite(out, 1, 0, rowBytes);
        sink.Commit(false);
        break;
      }
      sink.Commit(true);
      if (err == SPNG_EOI) {
        ReadRecordAfterPixels();
        break;
      }
    }
    return Ok;
  }

  // Once the pixels are through, libspng has the chunks after them too: a record written
  // there (ImageMagick puts its eXIf after the pixels) fills what the header had not.
  void ReadRecordAfterPixels() {
    if (!info_.metadata.exif.empty() && !info_.metadata.xmp.empty()) return;
    SourceMetadata late = ReadPngMetadata(ctx_.get());
    if (info_.metadata.exif.empty()) info_.metadata.exif = std::move(late.exif);
    if (info_.metadata.xmp.empty()) info_.metadata.xmp = std::move(late.xmp);
  }

  SourceFile file_;
  SpngContext ctx_;
  bool interlaced_ = false;
  bool opaqueRgb8_ = false;
  bool decoded_ = false;
};

}  // namespace

Status OpenPngDecoder(SourceFile file, std::unique_ptr<Decoder>& decoder) {
  return OpenIfHeaderReads<PngDecoder>(std::move(file), decoder);
}

}  // namespace gdiplus
