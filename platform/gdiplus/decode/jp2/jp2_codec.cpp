/*
 * Connects OpenJPEG to a SourceFile through three callbacks that share one Reader, whose position
 * is the stream's cursor. Open builds the stream, then the codec, and reads the main header; on
 * failure it just returns, leaving what it made to the destructor. Call Open once per object,
 * since it overwrites the handles without releasing earlier ones.
 */
#include "platform/gdiplus/decode/jp2/jp2_codec.h"

#include <algorithm>

namespace gdiplus {
namespace {

// OpenJPEG reads through a buffer of its own of this size, one per decoder (a band's parts
// have one each); it skips what it need not read by seeking.
constexpr OPJ_SIZE_T kStreamBuffer = 64 << 10;

void Quiet(const char*, void*) {}

}  // namespace

Jp2Codec::~Jp2Codec() {
  if (image_ != nullptr) opj_image_destroy(image_);
  if (codec_ != nullptr) opj_destroy_codec(codec_);
  if (stream_ != nullptr) opj_stream_destroy(stream_);
}

bool Jp2Codec::Open(const SourceFile& file, Jp2Kind kind, std::uint32_t reduce, int threads) {
  // Only the file's address is kept, so the SourceFile must outlive every read through this codec.
  reader_ = {&file, 0};
  stream_ = opj_stream_create(kStreamBuffer, OPJ_TRUE);
  if (stream_ == nullptr) return false;
  // No free function is given: reader_ belongs to this object.
  opj_stream_set_user_data(stream_, &reader_, nullptr);
  opj_stream_set_user_data_length(stream_, file.size());
  opj_stream_set_read_function(stream_, [](void* buffer, OPJ_SIZE_T length, void* data) {
    auto* reader = static_cast<Reader*>(data);
    const std::size_t got = reader->file->ReadAt(reader->position, buffer, length);
    reader->position += got;
    // OpenJPEG takes -1, not 0, as the end of the data.
    return got == 0 ? static_cast<OPJ_SIZE_T>(-1) : static_cast<OPJ_SIZE_T>(got);
  });
  opj_stream_set_skip_function(stream_, [](OPJ_OFF_T length, void* data) -> OPJ_OFF_T {
    auto* reader = static_cast<Reader*>(data);
    if (length < 0 && static_cast<std::uint64_t>(-length) > reader->position) return -1;
    // A negative length wraps in the unsigned sum and so subtracts: position 100 with -30 becomes
    // 70.
    reader->position += static_cast<std::uint64_t>(length);
    return length;
  });
  opj_stream_set_seek_function(stream_, [](OPJ_OFF_T offset, void* data) -> OPJ_BOOL {
    auto* reader = static_cast<Reader*>(data);
    if (offset < 0 || static_cast<std::uint64_t>(offset) > reader->file->size()) return OPJ_FALSE;
    reader->position = static_cast<std::uint64_t>(offset);
    return OPJ_TRUE;
  });

  codec_ = opj_create_decompress(kind == Jp2Kind::Container ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  if (codec_ == nullptr) return false;
  opj_set_info_handler(codec_, Quiet, nullptr);
  opj_set_warning_handler(codec_, Quiet, nullptr);
  opj_set_error_handler(codec_, Quiet, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  parameters.cp_reduce = reduce;
  if (!opj_setup_decoder(codec_, &parameters)) return false;
  // OpenJPEG wants the thread count after the decoder is set up and before the header is read.
  if (threads > 1) opj_codec_set_threads(codec_, threads);  // without threads: one core
  return opj_read_header(stream_, codec_, &image_) && image_ != nullptr;
}

}  // namespace gdiplus
