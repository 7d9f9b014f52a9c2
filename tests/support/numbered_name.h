// File names for the cases of a table: a prefix, the case's number, a suffix.
#pragma once

#include <string>

namespace test_support {

// Appended piece by piece: GCC 12 at -O3 reports an overlapping memcpy (-Wrestrict) in
// `"prefix" + std::to_string(n)`, which inserts at the front of a temporary.
inline std::string NumberedName(const char* prefix, long long number, const char* suffix) {
  std::string name(prefix);
  name += std::to_string(number);
  name += suffix;
  return name;
}

}  // namespace test_support
