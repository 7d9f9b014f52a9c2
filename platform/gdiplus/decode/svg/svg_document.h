// An SVG document's bytes as librsvg gets them: the file read whole, inflated when it is gzip
// (SVGZ), and checked to be an XML document whose root element is `svg`, within the size,
// nesting and element limits of ../../limits.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdiplus/file/source_file.h"
#include "platform/gdiplus/gdiplus.h"

namespace gdiplus {

// The document's shape as far as the limits care: its root element and how deep and how many
// its elements are. Comments, processing instructions, CDATA and a DOCTYPE (with its internal
// subset) are passed over; entities are not expanded.
struct SvgOutline {
  bool rootSeen = false;     // the bytes hold the first element's whole name
  bool svgRoot = false;      // it is `svg` (with or without a namespace prefix)
  bool withinLimits = true;  // the scan stopped at kMaxSvgNesting or kMaxSvgElements
  std::uint32_t deepest = 0;
  std::uint32_t elements = 0;
};
SvgOutline ScanSvgOutline(const std::uint8_t* bytes, std::size_t size);

// The document from the start of `file` into `xml`: UnknownImageFormat when it is no SVG (or
// gzip that does not inflate to one), OutOfMemory beyond the limits.
Status ReadSvgDocument(SourceFile& file, std::vector<std::uint8_t>& xml);

}  // namespace gdiplus
