// A script's `#include "FILE"` lines: the header the script shares with the program's code,
// which may hold only `#define NAME NUMBER` lines (besides comments, blank lines and
// `#pragma once`). Its names then stand for their numbers in the script, resource ids too.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace win32::rc {

using Names = std::map<std::string, std::uint32_t, std::less<>>;

struct Resolved {
  std::string script;  // each #include line made blank, so lines keep their numbers
  Names names;
};

// Reads every header the script includes, relative to `dir`; throws RcError on the include's
// line for a file that cannot be read or holds anything else.
Resolved ResolveIncludes(std::string_view script, const std::filesystem::path& dir);

}  // namespace win32::rc
