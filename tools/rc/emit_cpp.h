// Writes the compiled resources as the C++ source that defines the resource table of
// platform/win32/resource_table.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace win32::rc {

struct CompiledResource {
  unsigned type;
  unsigned id;
  std::uint16_t language;
  std::vector<std::uint8_t> bytes;
};

std::string EmitCpp(const std::vector<CompiledResource>& resources, std::string_view scriptName);

}  // namespace win32::rc
