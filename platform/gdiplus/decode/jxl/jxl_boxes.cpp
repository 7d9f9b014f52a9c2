#include "platform/gdiplus/decode/jxl/jxl_boxes.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/gdiplus/exif/exif_structure.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus {
namespace {

// A first buffer that holds a camera's EXIF or an editor's XMP whole, without reading the
// (compressed) box size as a promise.
constexpr std::size_t kFirstBoxBytes = 64u << 10;
constexpr std::size_t kExifOffsetBytes = 4;

}  // namespace

std::vector<std::uint8_t> ExifOfBox(const std::vector<std::uint8_t>& box) {
  const exif::Bytes tiff = exif::AfterOffsetField(box);
  return {tiff.begin(), tiff.end()};
}

bool JxlBoxes::Give(JxlDecoder* dec, std::size_t room) {
  try {
    buffer_.resize(written_ + room);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return JxlDecoderSetBoxBuffer(dec, buffer_.data() + written_, room) == JXL_DEC_SUCCESS;
}

void JxlBoxes::EndBox(JxlDecoder* dec) {
  if (current_ == Kind::kNone) return;
  const std::size_t unwritten = JxlDecoderReleaseBoxBuffer(dec);
  buffer_.resize(buffer_.size() - std::min(unwritten, buffer_.size()));
  if (current_ == Kind::kExif) {
    exif_ = ExifOfBox(buffer_);
    haveExif_ = !exif_.empty();
  } else {
    xmp_ = std::move(buffer_);
    haveXmp_ = !xmp_.empty();
  }
  buffer_ = {};
  written_ = 0;
  current_ = Kind::kNone;
}

void JxlBoxes::OnBox(JxlDecoder* dec) {
  EndBox(dec);
  JxlBoxType type{};
  if (JxlDecoderGetBoxType(dec, type, JXL_TRUE) != JXL_DEC_SUCCESS) return;
  Kind kind = Kind::kNone;
  if (std::memcmp(type, "Exif", 4) == 0 && !haveExif_) kind = Kind::kExif;
  if (std::memcmp(type, "xml ", 4) == 0 && !haveXmp_) kind = Kind::kXmp;
  if (kind == Kind::kNone) return;
  // A stored (not compressed) box says its size; one over the limit is not read at all.
  JxlBoxType raw{};
  std::uint64_t rawSize = 0;
  if (JxlDecoderGetBoxType(dec, raw, JXL_FALSE) == JXL_DEC_SUCCESS &&
      std::memcmp(raw, "brob", 4) != 0 &&
      JxlDecoderGetBoxSizeRaw(dec, &rawSize) == JXL_DEC_SUCCESS &&
      rawSize > limits::kMaxMetadataBlockBytes + kExifOffsetBytes) {
    return;
  }
  written_ = 0;
  if (Give(dec, kFirstBoxBytes)) current_ = kind;
}

void JxlBoxes::OnNeedMoreOutput(JxlDecoder* dec) {
  if (current_ == Kind::kNone) return;
  const std::size_t unwritten = JxlDecoderReleaseBoxBuffer(dec);
  written_ = buffer_.size() - std::min(unwritten, buffer_.size());
  const std::size_t limit = limits::kMaxMetadataBlockBytes + kExifOffsetBytes;
  if (written_ >= limit || !Give(dec, std::min(written_, limit - written_))) {
    // Left behind: libjxl skips the rest of a box that has no buffer.
    buffer_ = {};
    written_ = 0;
    current_ = Kind::kNone;
  }
}

void JxlBoxes::Finish(JxlDecoder* dec, SourceMetadata& metadata) {
  EndBox(dec);
  metadata.exif = std::move(exif_);
  metadata.xmp = std::move(xmp_);
  if (metadata.exif.size() > limits::kMaxMetadataBlockBytes) metadata.exif.clear();
  if (metadata.xmp.size() > limits::kMaxMetadataBlockBytes) metadata.xmp.clear();
}

}  // namespace gdiplus
