// Photoshop's image resources ("8BIM" blocks: an id, a padded Pascal name, a sized, padded
// body), as JPEG's APP13 and TIFF's tag 34377 hold them: the one that matters to a copy is
// 0x0404, the IPTC-IIM datasets. Every size is checked against what is there.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace gdiplus {

// The body of the first 0x0404 resource; empty when there is none, it is over the metadata
// limit, or the run of resources breaks before it.
std::vector<std::uint8_t> IptcFromPhotoshopResources(std::span<const std::uint8_t> resources);

}  // namespace gdiplus
