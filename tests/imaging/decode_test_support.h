// Shared by the decoder tests: a scratch folder for fixtures the tests make with the codec
// libraries, and loading through OpenDecoder the way the imaging layer does.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/rgb_image.h"
#include "tests/support/scratch_folder.h"
#include "tests/support/status_print.h"
#include "tests/support/whole_image_decode.h"

namespace decode_test {

using Bytes = std::vector<std::uint8_t>;

// Byte by byte rather than vector::insert or assignment of a braced list: GCC 12 at -O3 then
// reports a memmove past a zero-sized region (stringop-overflow/-overread) that cannot happen.
inline void Append(Bytes& bytes, std::initializer_list<std::uint8_t> more) {
  for (std::uint8_t b : more) bytes.push_back(b);
}

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
  }
};
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};

inline Rgb PixelAt(const gdiplus::RgbImage& image, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = image.row(y) + std::size_t{x} * 3;
  return {p[0], p[1], p[2]};
}

// Lossy codecs: each channel within `tolerance`.
inline ::testing::AssertionResult Near(const Rgb& actual, const Rgb& expected, int tolerance) {
  if (std::abs(actual.r - expected.r) <= tolerance &&
      std::abs(actual.g - expected.g) <= tolerance &&
      std::abs(actual.b - expected.b) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << actual << " is not within " << tolerance << " of " << expected;
}

using TempDir = test_support::ScratchFolder;

struct Loaded {
  Status open = GenericError;
  Status decode = GenericError;
  gdiplus::ImageInfo info;
  gdiplus::RgbImage image;
};

// Opens and decodes at full size (a minimum of the stored size rules out DCT scaling).
inline Loaded Load(const std::string& path) {
  Loaded loaded;
  std::unique_ptr<gdiplus::Decoder> decoder;
  loaded.open = gdiplus::OpenDecoder(path, decoder);
  if (loaded.open != Ok) return loaded;
  loaded.info = decoder->info();
  loaded.decode =
      test_support::DecodeWhole(*decoder, loaded.image, loaded.info.width, loaded.info.height);
  return loaded;
}

inline Loaded LoadBytes(const TempDir& dir, const Bytes& bytes, const std::string& name = "img") {
  return Load(dir.Write(name, bytes));
}

// An EXIF block (the TIFF structure, optionally behind JPEG's "Exif\0\0") whose IFD0 holds one
// orientation entry.
inline Bytes ExifWithOrientation(int orientation, bool bigEndian, bool exifHeader) {
  Bytes b;
  if (exifHeader) Append(b, {'E', 'x', 'i', 'f', 0, 0});
  auto u16 = [&](unsigned v) {
    if (bigEndian) {
      b.push_back(static_cast<std::uint8_t>(v >> 8));
      b.push_back(static_cast<std::uint8_t>(v));
    } else {
      b.push_back(static_cast<std::uint8_t>(v));
      b.push_back(static_cast<std::uint8_t>(v >> 8));
    }
  };
  auto u32 = [&](std::uint32_t v) {
    if (bigEndian) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      u16(v & 0xFFFF);
      u16(v >> 16);
    }
  };
  if (bigEndian) {
    Append(b, {'M', 'M', 0, 42});
  } else {
    Append(b, {'I', 'I', 42, 0});
  }
  u32(8);       // IFD0 right after the header
  u16(1);       // one entry
  u16(0x0112);  // Orientation
  u16(3);       // SHORT
  u32(1);
  u16(static_cast<unsigned>(orientation));
  u16(0);
  u32(0);  // no next IFD
  return b;
}

}  // namespace decode_test
