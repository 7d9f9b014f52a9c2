// The lossless code page of this platform: UTF-8 where the bytes are valid UTF-8, and every
// other byte b (always 0x80 or above) carried as the lone surrogate U+DC00 + b. Valid UTF-8
// never encodes a surrogate, so the way back is unambiguous and restores the exact bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace win32::text {

inline constexpr char16_t kEscapeBase = 0xDC00;

std::u16string DecodeEscapedUtf8(std::string_view bytes);
// usedDefault is set when a unit had no byte form (a lone surrogate we did not make).
std::string EncodeEscapedUtf8(std::u16string_view units, bool* usedDefault);

}  // namespace win32::text
