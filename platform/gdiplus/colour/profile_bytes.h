// A profile built here, as the bytes a copy carries.
#pragma once

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace gdiplus::colour {

// The profile's bytes, dated the same every time (Little CMS stamps the clock's time into the
// header, and two copies of one photo would then differ in a byte). Empty on failure.
std::vector<std::uint8_t> ProfileBytes(cmsHPROFILE profile);

}  // namespace gdiplus::colour
