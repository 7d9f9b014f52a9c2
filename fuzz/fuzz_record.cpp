// The photo's record on its way into a copy: one block (EXIF, XMP or IPTC, as the first byte
// says) through the filter, and what it keeps written into a JPEG, a PNG and a TIFF copy. The
// kept EXIF must itself be a sound block, and every write must succeed: what the filter lets
// through is what the writers are given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/listed_control_bytes.h"
#include "platform/gdiplus/encode/encoders.h"
#include "platform/gdiplus/exif/exif_structure.h"
#include "platform/gdiplus/metadata/copy_record.h"

namespace {

// Which block the rest is.
constexpr std::size_t kModeBytes = 1;
static_assert(kModeBytes == fuzz::kListedControlBytes,
              "fuzz/targets.txt lists other control bytes");

class MemorySink final : public gdiplus::ByteSink {
 public:
  bool Write(const void* data, std::size_t size) override {
    if (bytes_.size() < position_ + size) bytes_.resize(position_ + size);
    std::memcpy(bytes_.data() + position_, data, size);
    position_ += size;
    return true;
  }
  bool Seek(std::uint64_t offset) override {
    position_ = offset;
    return true;
  }
  std::uint64_t Position() const override { return position_; }
  std::uint64_t Size() const override { return bytes_.size(); }
  bool Failed() const override { return false; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t position_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kModeBytes) return 0;
  const gdiplus::metadata::Bytes block(data + kModeBytes, size - kModeBytes);
  gdiplus::metadata::SourceBlocks source;
  switch (data[0] % 3) {
    case 0:
      source.exif = block;
      break;
    case 1:
      source.xmp = block;
      break;
    default:
      source.iptc = block;
      break;
  }
  const gdiplus::metadata::CopyRecord record =
      gdiplus::metadata::RecordForCopy(source, {3, 2, {72, 72}});
  if (!record.exif.empty()) {
    const auto kept = gdiplus::exif::ReadStructure(record.exif);
    if (!kept || !kept->Sound()) __builtin_trap();
  }
  gdiplus::RgbImage image{3, 2, std::vector<std::uint8_t>(18, 0x80)};
  const gdiplus::Carried carried{{}, record.exif, record.xmp, record.iptc};
  using Encode = Status (*)(const gdiplus::RgbImage&, gdiplus::Resolution, gdiplus::ByteSink&,
                            const gdiplus::Carried&);
  for (Encode encode :
       {Encode{gdiplus::EncodeJpeg}, Encode{gdiplus::EncodePng}, Encode{gdiplus::EncodeTiff}}) {
    MemorySink sink;
    if (encode(image, {72, 72}, sink, carried) != Ok) __builtin_trap();
  }
  return 0;
}
