// The contents of the files that BITMAP and ICON statements name, checked and put in the form
// the resource table holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace win32::rc {

// A .bmp file without its 14-byte file header: a packed DIB (info header, colour table, bits).
// Throws std::runtime_error when the file cannot be read or is not a BMP whose bits follow
// its header and colour table directly.
std::vector<std::uint8_t> LoadPackedDib(const std::filesystem::path& path);

// A whole .ico file, checked to be one: a directory of images that lie inside the file.
std::vector<std::uint8_t> LoadIconFile(const std::filesystem::path& path);

}  // namespace win32::rc
