// Script strings are UTF-8; dialog templates carry UTF-16.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace win32::rc {

// Null when the bytes are not well-formed UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);

}  // namespace win32::rc
