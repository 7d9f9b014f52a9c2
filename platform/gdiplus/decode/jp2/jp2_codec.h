// An OpenJPEG decompressor reading a SourceFile, with its stream and the image it reads into,
// released together. OpenJPEG's messages go nowhere.
#pragma once

#include <openjpeg.h>

#include <cstdint>

#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

enum class Jp2Kind { Container, Codestream };  // JP2/JPX boxes, or a bare J2K/J2C codestream

class Jp2Codec {
 public:
  Jp2Codec() = default;
  ~Jp2Codec();
  Jp2Codec(const Jp2Codec&) = delete;
  Jp2Codec& operator=(const Jp2Codec&) = delete;

  // Reads the main header from the file's start; `reduce` halves the decoded size that many
  // times, `threads` decode code-blocks in parallel (1: on the caller's thread only).
  bool Open(const SourceFile& file, Jp2Kind kind, std::uint32_t reduce, int threads);

  opj_codec_t* codec() const { return codec_; }
  opj_image_t* image() const { return image_; }
  opj_stream_t* stream() const { return stream_; }

 private:
  struct Reader {
    const SourceFile* file = nullptr;
    std::uint64_t position = 0;
  };

  Reader reader_;
  opj_stream_t* stream_ = nullptr;
  opj_codec_t* codec_ = nullptr;
  opj_image_t* image_ = nullptr;
};

}  // namespace gdiplus
