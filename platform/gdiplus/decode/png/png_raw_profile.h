// ImageMagick's way of keeping a profile in a PNG text chunk (tEXt or zTXt) with the keyword
// "Raw profile type NAME": a newline, NAME, a newline, the byte count in decimal, a newline,
// then the bytes as hexadecimal digits over lines of 72. Used as a second source of the record
// when a PNG has no standard chunk for it (eXIf, the XMP iTXt; PNG has none for IPTC).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace gdiplus {

inline constexpr std::string_view kRawProfileKeyword = "Raw profile type ";

// The bytes the text holds; empty when it is not of that form (a digit short, one too many, a
// character that is no hexadecimal digit, a count past `limit`).
std::vector<std::uint8_t> RawProfileBytes(std::string_view text, std::size_t limit);

}  // namespace gdiplus
