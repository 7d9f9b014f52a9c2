#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/encode/tiff_record.h"

namespace gdiplus {
namespace {

// About 64 KiB of pixels per strip: small enough for any reader's buffers, large enough that
// LZW has context and the strip tables stay short.
constexpr std::size_t kStripBytes = 64 * 1024;

// libtiff writes through these, with the sink as its handle. It never reads back when it
// writes a new file.
ByteSink& SinkOf(thandle_t handle) { return *static_cast<ByteSink*>(handle); }

tmsize_t ReadNothing(thandle_t, void*, tmsize_t) { return 0; }
tmsize_t WriteProc(thandle_t handle, void* data, tmsize_t size) {
  if (size < 0) return 0;
  return SinkOf(handle).Write(data, static_cast<std::size_t>(size)) ? size : 0;
}
toff_t SeekProc(thandle_t handle, toff_t offset, int whence) {
  ByteSink& sink = SinkOf(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR) base = sink.Position();
  if (whence == SEEK_END) base = sink.Size();
  return sink.Seek(base + offset) ? base + offset : static_cast<toff_t>(-1);
}
int CloseProc(thandle_t) { return 0; }
toff_t SizeProc(thandle_t handle) { return SinkOf(handle).Size(); }
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

// Returning 1 keeps libtiff from passing the message on to its global handler (stderr).
int Silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsFree {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};
struct TiffClose {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

bool SetFields(TIFF* tiff, const RgbImage& image, Resolution dpi) {
  const std::uint32_t rowsPerStrip = static_cast<std::uint32_t>(
      std::clamp<std::size_t>(kStripBytes / image.stride(), 1, image.height));
  return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, image.width) &&
         TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, image.height) &&
         TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
         TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) &&
         TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
         TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
         TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT) &&
         TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW) &&
         TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
         TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) &&
         TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
         TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<double>(dpi.x)) &&
         TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<double>(dpi.y));
}

}  // namespace

Status EncodeTiff(const RgbImage& image, Resolution dpi, ByteSink& sink) {
  return EncodeTiff(image, dpi, sink, {});
}

Status EncodeTiff(const RgbImage& image, Resolution dpi, ByteSink& sink, const Carried& carried) {
  if (image.width == 0 || image.height == 0) return InvalidParameter;

  std::unique_ptr<TIFFOpenOptions, OptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return OutOfMemory;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Silent, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Silent, nullptr);
  std::unique_ptr<TIFF, TiffClose> tiff(TIFFClientOpenExt("output", "w", &sink, ReadNothing,
                                                          WriteProc, SeekProc, CloseProc, SizeProc,
                                                          MapNothing, UnmapNothing, options.get()));
  if (!tiff) return sink.Failed() ? Win32Error : GenericError;
  // The EXIF directory goes first, so that the image's directory can point at it.
  TiffRecord record(carried);
  if (!record.WriteExifDirectory(tiff.get())) return sink.Failed() ? Win32Error : GenericError;
  if (!SetFields(tiff.get(), image, dpi) || !record.SetImageFields(tiff.get())) {
    return GenericError;
  }
  const IccProfileBytes icc = carried.icc;
  if (!icc.empty() && !TIFFSetField(tiff.get(), TIFFTAG_ICCPROFILE,
                                    static_cast<std::uint32_t>(icc.size()), icc.data())) {
    return GenericError;
  }

  // The predictor and the codec work in place on the row they are handed.
  std::vector<std::uint8_t> row(image.stride());
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(row.data(), image.row(y), row.size());
    if (TIFFWriteScanline(tiff.get(), row.data(), y, 0) < 0) {
      return sink.Failed() ? Win32Error : GenericError;
    }
  }
  // TIFFClose cannot report a failure, so the last strip and the directory are flushed here.
  if (TIFFFlush(tiff.get()) != 1) return sink.Failed() ? Win32Error : GenericError;
  return sink.Failed() ? Win32Error : Ok;
}

}  // namespace gdiplus
