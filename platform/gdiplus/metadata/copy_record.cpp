#include "platform/gdiplus/metadata/copy_record.h"

#include "platform/gdiplus/guarded_call.h"
#include "platform/gdiplus/metadata/exif_for_copy.h"
#include "platform/gdiplus/metadata/iptc_for_copy.h"
#include "platform/gdiplus/metadata/xmp_for_copy.h"

namespace gdiplus::metadata {
namespace {

// A block that could not be filtered (memory, or anything a library threw: exiv2 reports some
// damage by exceptions) is left out; the copy itself goes ahead.
template <typename Filter>
std::vector<std::uint8_t> Guarded(Bytes block, Filter filter) noexcept {
  if (block.empty()) return {};
  std::vector<std::uint8_t> kept;
  if (GuardedCall([&] {
        kept = filter(block);
        return Ok;
      }) != Ok) {
    return {};
  }
  return kept;
}

}  // namespace

CopyRecord RecordForCopy(const SourceBlocks& source, const CopyFacts& copy) noexcept {
  CopyRecord record;
  record.exif = Guarded(source.exif, [&](Bytes b) { return ExifForCopy(b, copy); });
  record.xmp = Guarded(source.xmp, [&](Bytes b) { return XmpForCopy(b, copy); });
  record.iptc = Guarded(source.iptc, [](Bytes b) { return IptcForCopy(b); });
  return record;
}

}  // namespace gdiplus::metadata
