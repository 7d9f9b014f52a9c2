// The photo's own record in a JPEG XL container: its Exif and xml boxes, taken as libjxl
// hands them over (Brotli-compressed "brob" boxes decompressed), each within
// kMaxMetadataBlockBytes.
#pragma once

#include <jxl/decode.h>

#include <cstdint>
#include <vector>

#include "platform/gdiplus/decode/source_metadata.h"

namespace gdiplus {

class JxlBoxes {
 public:
  // At JXL_DEC_BOX: ends the box before (libjxl has written all of it) and gives a buffer to
  // the new one if it is metadata we keep and have none of yet.
  void OnBox(JxlDecoder* dec);
  // At JXL_DEC_BOX_NEED_MORE_OUTPUT: more room for the box, unless it outgrows the limit (it
  // is then left behind; libjxl skips the rest of it).
  void OnNeedMoreOutput(JxlDecoder* dec);
  // At the end of the input or the decode: ends the last box and fills `metadata`.
  void Finish(JxlDecoder* dec, SourceMetadata& metadata);

 private:
  enum class Kind { kNone, kExif, kXmp };
  void EndBox(JxlDecoder* dec);
  bool Give(JxlDecoder* dec, std::size_t room);

  Kind current_ = Kind::kNone;
  std::vector<std::uint8_t> buffer_;
  std::size_t written_ = 0;  // bytes of buffer_ libjxl has filled
  std::vector<std::uint8_t> exif_;
  std::vector<std::uint8_t> xmp_;
  bool haveExif_ = false;
  bool haveXmp_ = false;
};

// The TIFF structure of an Exif box: it opens with a big-endian offset to the TIFF header.
// Empty when the offset points outside the box or not at a byte-order mark.
std::vector<std::uint8_t> ExifOfBox(const std::vector<std::uint8_t>& box);

}  // namespace gdiplus
