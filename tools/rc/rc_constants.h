// The named constants a script may use in place of numbers: window, dialog and control styles,
// the standard command ids, and the language ids. Their values are the documented Win32 ones.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace win32::rc {

// The value of the constant with exactly that name (names are case-sensitive, as in C).
std::optional<std::uint32_t> LookUpConstant(std::string_view name);

// Styles the compiler itself adds.
inline constexpr std::uint32_t kWsChild = 0x40000000;
inline constexpr std::uint32_t kWsVisible = 0x10000000;
inline constexpr std::uint32_t kWsPopup = 0x80000000;
inline constexpr std::uint32_t kWsBorder = 0x00800000;
inline constexpr std::uint32_t kWsSysMenu = 0x00080000;
inline constexpr std::uint32_t kWsCaption = 0x00C00000;
inline constexpr std::uint32_t kWsTabStop = 0x00010000;
inline constexpr std::uint32_t kWsGroup = 0x00020000;
inline constexpr std::uint32_t kDsSetFont = 0x00000040;

}  // namespace win32::rc
