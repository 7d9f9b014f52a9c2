// The directory of an icon file: the entries it lists, each checked against its own header,
// and the one the loader shows.
#pragma once

#include <cstdint>

#include "platform/gdiplus/decode/bmp/bmp_header.h"
#include "platform/gdiplus/file/source_file.h"
#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

// A side of 256 is listed as 0: the directory's byte holds no more. DIB entries are never
// larger; PNG entries may be (limits.h).
inline constexpr std::uint32_t kIcoLargestListedSide = 256;

struct IcoEntry {
  bool png = false;  // else a DIB: an info header without the file header, then the rows
  std::uint64_t offset = 0;
  std::uint64_t bytes = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t bitsPerPixel = 0;  // how much colour: the DIB's depth, PNG channels x depth
  BmpLayout dib;                   // a DIB's header as read, its height still the doubled one
};

// The largest entry (ties: the most colour, then the first listed). An entry is passed over
// when it lies outside the file, when its own header contradicts the directory (another size,
// a DIB too long for the bytes the directory gives it) or when it is of a kind we do not read.
// UnknownImageFormat when the directory is not an icon's, or is beyond limits.h, or no entry
// is left.
Status ChooseIcoEntry(const SourceFile& file, IcoEntry& chosen);

}  // namespace gdiplus
