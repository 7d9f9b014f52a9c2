// OpenJPEG's own decode of the whole picture at the resolution factor our decoder picks (the
// most halvings still covering twice the box fit), on OpenJPEG's threads (eight, as ours), as
// opj_decompress -r does it: the least JPEG 2000 can cost. Samples are left as OpenJPEG gives
// them.
#include <openjpeg.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "floor.h"

namespace floor_bench {
namespace {

// Opens the file twice: first to read the header and choose a reduction, then to decode at that
// reduction. Two Decoder objects are used because the reduction is fixed in Open before the header
// is read. Each frees its own stream, codec and image.
std::uint32_t CeilShift(std::uint32_t v, std::uint32_t shift) {
  // The sum is made in 64 bits so that a large v can't wrap. 4001 shifted by 1 gives 2001.
  return static_cast<std::uint32_t>((std::uint64_t{v} + (std::uint64_t{1} << shift) - 1) >> shift);
}

void Quiet(const char*, void*) {}

struct Decoder {
  opj_stream_t* stream = nullptr;
  opj_codec_t* codec = nullptr;
  opj_image_t* image = nullptr;
  // Open can stop halfway, so each handle is checked before it is freed.
  ~Decoder() {
    if (image != nullptr) opj_image_destroy(image);
    if (codec != nullptr) opj_destroy_codec(codec);
    if (stream != nullptr) opj_stream_destroy(stream);
  }
  bool Open(const char* path, bool container, std::uint32_t reduce) {
    stream = opj_stream_create_default_file_stream(path, OPJ_TRUE);
    codec = opj_create_decompress(container ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    if (stream == nullptr || codec == nullptr) return false;
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_error_handler(codec, Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    parameters.cp_reduce = reduce;
    // The order matters: OpenJPEG takes the thread count after the decoder is set up and before
    // the header is read.
    return opj_setup_decoder(codec, &parameters) && opj_codec_set_threads(codec, 8) &&
           opj_read_header(stream, codec, &image);
  }
};

}  // namespace

FloorResult Jp2Floor(const char* path) {
  unsigned char magic[2] = {};
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return {};
  // A raw codestream starts with FF 4F; everything else, including a file under two bytes, is
  // tried as a JP2 container.
  const bool container =
      !(std::fread(magic, 1, 2, file) == 2 && magic[0] == 0xFF && magic[1] == 0x4F);
  std::fclose(file);

  std::uint32_t reduce = 0;
  {
    Decoder header;
    if (!header.Open(path, container, 0)) return {};
    opj_codestream_info_v2_t* info = opj_get_cstr_info(header.codec);
    std::uint32_t resolutions = info->m_default_tile_info.tccp_info[0].numresolutions;
    // Components may have different numbers of resolutions, and the reduction must exist in all of
    // them, so the smallest counts.
    for (std::uint32_t c = 1; c < info->nbcomps; ++c) {
      resolutions = std::min(resolutions, info->m_default_tile_info.tccp_info[c].numresolutions);
    }
    opj_destroy_cstr_info(&info);
    const opj_image_t& image = *header.image;
    const Size minimum = MinimumDecodeSize({image.x1 - image.x0, image.y1 - image.y0});
    // Each edge is shifted and rounded up by itself, as the format places samples on its grid. A
    // 6000x4000 picture at origin 0 needs 1600x1066: one halving gives 3000x2000, a second would
    // give a width of 1500, so reduce stays 1.
    while (reduce + 1 < resolutions &&
           CeilShift(image.x1, reduce + 1) - CeilShift(image.x0, reduce + 1) >= minimum.width &&
           CeilShift(image.y1, reduce + 1) - CeilShift(image.y0, reduce + 1) >= minimum.height) {
      ++reduce;
    }
  }
  Decoder decoder;
  if (!decoder.Open(path, container, reduce) ||
      !opj_decode(decoder.codec, decoder.stream, decoder.image) ||
      !opj_end_decompress(decoder.codec, decoder.stream)) {
    return {};
  }
  const opj_image_comp_t& first = decoder.image->comps[0];
  return {true, std::string("JPEG 2000 ") + std::to_string(decoder.image->x1 - decoder.image->x0) +
                    "x" + std::to_string(decoder.image->y1 - decoder.image->y0) + " at 1/" +
                    std::to_string(1u << reduce) + " (" + std::to_string(first.w) + "x" +
                    std::to_string(first.h) + ", " + std::to_string(decoder.image->numcomps) +
                    " components)"};
}

}  // namespace floor_bench
