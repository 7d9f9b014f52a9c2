#include <vector>

#include "platform/gdiplus/libjpeg/jpeg_errors.h"
// clang-format off
#include <jerror.h>  // after jpeglib.h
// clang-format on

#include "platform/gdiplus/encode/density.h"
#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/encode/jpeg_record.h"

namespace gdiplus {
namespace {

constexpr int kQuality = 90;
constexpr std::size_t kChunkBytes = 64 * 1024;

struct Destination {
  jpeg_destination_mgr base;
  ByteSink* sink;
  JOCTET* chunk;
};

void InitDestination(j_compress_ptr codec) {
  auto* destination = reinterpret_cast<Destination*>(codec->dest);
  destination->base.next_output_byte = destination->chunk;
  destination->base.free_in_buffer = kChunkBytes;
}

boolean EmptyOutputBuffer(j_compress_ptr codec) {
  auto* destination = reinterpret_cast<Destination*>(codec->dest);
  // Stop at once: there is no point compressing what cannot be written.
  if (!destination->sink->Write(destination->chunk, kChunkBytes)) ERREXIT(codec, JERR_FILE_WRITE);
  destination->base.next_output_byte = destination->chunk;
  destination->base.free_in_buffer = kChunkBytes;
  return TRUE;
}

void TermDestination(j_compress_ptr codec) {
  auto* destination = reinterpret_cast<Destination*>(codec->dest);
  const std::size_t used = kChunkBytes - destination->base.free_in_buffer;
  if (used > 0 && !destination->sink->Write(destination->chunk, used)) {
    ERREXIT(codec, JERR_FILE_WRITE);
  }
}

void SetUp(jpeg_compress_struct& codec, const RgbImage& image, Resolution dpi) {
  codec.image_width = image.width;
  codec.image_height = image.height;
  codec.input_components = 3;
  codec.in_color_space = JCS_RGB;
  jpeg_set_defaults(&codec);
  jpeg_set_quality(&codec, kQuality, TRUE);
  codec.optimize_coding = TRUE;
  // 4:4:4: chroma at full resolution. At quality 90 halving it is most of the loss, on
  // coloured edges above all (bench/decisions/jpeg_chroma_compare.sh, with its figures in that
  // README).
  for (int c = 0; c < 3; ++c) {
    codec.comp_info[c].h_samp_factor = 1;
    codec.comp_info[c].v_samp_factor = 1;
  }
  codec.write_JFIF_header = TRUE;
  codec.density_unit = 1;  // dots per inch
  codec.X_density = JfifDensity(dpi.x);
  codec.Y_density = JfifDensity(dpi.y);
}

}  // namespace

Status EncodeJpeg(const RgbImage& image, Resolution dpi, ByteSink& sink) {
  return EncodeJpeg(image, dpi, sink, {});
}

Status EncodeJpeg(const RgbImage& image, Resolution dpi, ByteSink& sink, const Carried& carried) {
  if (image.width == 0 || image.height == 0) return InvalidParameter;
  if (image.width > JPEG_MAX_DIMENSION || image.height > JPEG_MAX_DIMENSION) return ValueOverflow;

  // Everything with a destructor lives outside the region the longjmp crosses.
  std::vector<JOCTET> chunk(kChunkBytes);
  const std::vector<JpegMarker> record = JpegRecordMarkers(carried);
  const IccProfileBytes icc = carried.icc;
  jpeg_compress_struct codec{};
  JpegErrorHandler errors{};
  Destination destination{};
  destination.base.init_destination = InitDestination;
  destination.base.empty_output_buffer = EmptyOutputBuffer;
  destination.base.term_destination = TermDestination;
  destination.sink = &sink;
  destination.chunk = chunk.data();

  InstallJpegErrorHandler(codec, errors);
  // libjpeg's longjmp comes back here, from whichever call below failed.
  if (setjmp(errors.jump) != 0) {
    jpeg_destroy_compress(&codec);
    return sink.Failed() ? Win32Error : StatusOfJpegError(errors, GenericError);
  }
  jpeg_create_compress(&codec);
  codec.dest = &destination.base;
  SetUp(codec, image, dpi);

  jpeg_start_compress(&codec, TRUE);
  // The record right after the JFIF header, then the profile, split over as many markers as
  // it takes.
  for (const JpegMarker& marker : record) {
    jpeg_write_marker(&codec, marker.code, marker.payload.data(),
                      static_cast<unsigned>(marker.payload.size()));
  }
  if (!icc.empty()) {
    jpeg_write_icc_profile(&codec, icc.data(), static_cast<unsigned>(icc.size()));
  }
  while (codec.next_scanline < codec.image_height) {
    // libjpeg only reads the rows; its prototype lacks the const.
    JSAMPROW row = const_cast<JSAMPLE*>(image.row(codec.next_scanline));
    jpeg_write_scanlines(&codec, &row, 1);
  }
  jpeg_finish_compress(&codec);
  jpeg_destroy_compress(&codec);
  return Ok;
}

}  // namespace gdiplus
