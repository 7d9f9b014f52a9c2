// Photoshop's image resources ("8BIM" blocks: an id, a padded Pascal name, a sized, padded
// body), as JPEG's APP13 and TIFF's tag 34377 hold them: the one that matters to a copy is
// 0x0404, the IPTC-IIM datasets. Every size is checked against what is there.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace gdiplus {

// The bodies of every 0x0404 resource, one after the other (a JPEG may hold a block from each
// tool that wrote one), as far as the run of resources holds together and the metadata limit
// allows.
std::vector<std::uint8_t> IptcFromPhotoshopResources(std::span<const std::uint8_t> resources);

}  // namespace gdiplus
