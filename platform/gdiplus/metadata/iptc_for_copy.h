// The IPTC-IIM datasets of a copy: the envelope (record 1) and the application record
// (record 2: caption, keywords, by-line, copyright, dates, the place names the user typed)
// stay, its preview (2:200-2:202, the old picture) goes, and so do the object records (7-9).
// IIM is a flat list of tagged lengths, walked here in full before anything is kept.
#pragma once

#include <vector>

#include "platform/gdiplus/metadata/copy_record.h"

namespace gdiplus::metadata {

// Empty when `iptc` is empty, any dataset's length reaches past the end or a byte other than
// the 0x1C tag marker (or the zero padding at the end) is found where a dataset starts.
std::vector<std::uint8_t> IptcForCopy(Bytes iptc);

}  // namespace gdiplus::metadata
