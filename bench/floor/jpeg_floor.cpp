// libjpeg-turbo at the DCT scale our decoder picks, RGB out, every row read and dropped.
#include <csetjmp>
#include <vector>
// clang-format off
#include <cstddef>  // jpeglib.h needs size_t and FILE declared before it
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include "floor.h"

namespace floor_bench {
namespace {

struct ErrorJump {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

[[noreturn]] void JumpOnError(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<ErrorJump*>(cinfo->err)->jump, 1);
}
void Silent(j_common_ptr, int) {}

// The same choice as our decoder: the smallest of 1/8, 1/4, 1/2 whose output, rounded up as
// libjpeg rounds, still covers twice the box fit on both axes.
unsigned ChooseDenominator(Size source) {
  const Size minimum = MinimumDecodeSize(source);
  for (unsigned denom : {8u, 4u, 2u}) {
    if ((source.width + denom - 1) / denom >= minimum.width &&
        (source.height + denom - 1) / denom >= minimum.height) {
      return denom;
    }
  }
  return 1;
}

// Holds no C++ object across setjmp, so a longjmp out of libjpeg leaves nothing to unwind;
// the buffers are the caller's.
bool Decode(jpeg_decompress_struct& cinfo, ErrorJump& errors, std::FILE* file,
            std::vector<JSAMPLE>& band, std::vector<JSAMPROW>& rows, unsigned& denom) {
  if (setjmp(errors.jump)) return false;
  jpeg_stdio_src(&cinfo, file);
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) return false;
  denom = ChooseDenominator({cinfo.image_width, cinfo.image_height});
  cinfo.scale_num = 1;
  cinfo.scale_denom = denom;
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  // As many rows per call as libjpeg can hand over without buffering them again.
  const auto bandRows = static_cast<JDIMENSION>(cinfo.rec_outbuf_height);
  const std::size_t rowBytes = std::size_t{cinfo.output_width} * 3;
  band.resize(rowBytes * bandRows);
  rows.resize(bandRows);
  for (JDIMENSION r = 0; r < bandRows; ++r) rows[r] = band.data() + r * rowBytes;
  while (cinfo.output_scanline < cinfo.output_height) {
    if (jpeg_read_scanlines(&cinfo, rows.data(), bandRows) == 0) return false;
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

FloorResult JpegFloor(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return {};
  jpeg_decompress_struct cinfo{};
  ErrorJump errors{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpOnError;
  errors.manager.emit_message = Silent;
  jpeg_create_decompress(&cinfo);
  std::vector<JSAMPLE> band;
  std::vector<JSAMPROW> rows;
  unsigned denom = 1;
  const bool ok = Decode(cinfo, errors, file, band, rows, denom);
  FloorResult result{ok, "JPEG " + std::to_string(cinfo.image_width) + "x" +
                             std::to_string(cinfo.image_height) + " at 1/" + std::to_string(denom) +
                             " (" + std::to_string(cinfo.output_width) + "x" +
                             std::to_string(cinfo.output_height) + " RGB)"};
  jpeg_destroy_decompress(&cinfo);
  std::fclose(file);
  return result;
}

}  // namespace floor_bench
