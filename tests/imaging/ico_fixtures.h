// Icon files made by the tests: entries stored as PNG (libspng's encoder) or as DIB (MakeBmp
// without its file header), each kind drawn from the same picture so a case states only what
// the file holds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/imaging/decode_fixtures.h"

namespace decode_test {

// What an entry is stored as: PNG (RGBA), or a DIB of that many bits, with transparency in its
// mask (1, 4, 8, 24, and 32 with the alpha bytes 0) or in its alpha (32).
enum class IconKind { kPng, kDib1, kDib4, kDib8, kDib24, kDib32Alpha, kDib32Masked };

// The picture: colour and alpha per pixel. An entry without alpha masks the pixels whose alpha
// is below 128 and shows the rest opaque.
struct IconPicture {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  std::function<Rgb(std::uint32_t x, std::uint32_t y)> colorAt;
  std::function<std::uint8_t(std::uint32_t x, std::uint32_t y)> alphaAt;
};

// Colours each kind can hold: the first two for 1 bit, all four otherwise.
inline const std::vector<Rgb> kIconColors = {kRed, kBlue, kGreen, {255, 255, 0}};

// The entry's bytes; the picture's colours must come from kIconColors.
Bytes MakeIconEntry(IconKind kind, const IconPicture& picture);
// What the picture looks like once loaded: over white, the mask or the alpha applied.
Rgb ShownOverWhite(IconKind kind, const IconPicture& picture, std::uint32_t x, std::uint32_t y);

// One directory entry; by default it tells the truth about its data.
struct IconEntry {
  Bytes data;
  std::uint8_t listedWidth = 0;  // 0 stands for 256
  std::uint8_t listedHeight = 0;
  std::uint16_t listedBits = 32;
  std::optional<std::uint32_t> bytes;   // default: the data's size
  std::optional<std::uint32_t> offset;  // default: where the data is put
};
IconEntry Listed(Bytes data, std::uint32_t width, std::uint32_t height);

// Header, directory, then every entry's data in order.
Bytes MakeIco(const std::vector<IconEntry>& entries, std::uint16_t type = 1);

}  // namespace decode_test
