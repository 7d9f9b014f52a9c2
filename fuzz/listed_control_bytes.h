// The control bytes fuzz/targets.txt lists for the target being built (fuzz/CMakeLists.txt
// passes them in). Each target asserts that they are the bytes it reads, so the list the
// crashers test and the scripts go by cannot drift from the code.
#pragma once

#include <cstddef>

namespace fuzz {

inline constexpr std::size_t kListedControlBytes = VELMORA_FUZZ_CONTROL_BYTES;

}  // namespace fuzz
