/*
 * Turns one picture, given as colour and alpha functions, into icon bytes and into the colours
 * those bytes should show. MakeIconEntry sends PNG to PngEntry and the other kinds to DibEntry,
 * which writes all colour rows before the mask rows. ShownOverWhite applies the same alpha
 * threshold of 128 without reading any bytes, so the two must change together. Listed pairs an
 * entry's data with its directory size, and MakeIco joins such entries behind one directory.
 */
#include "tests/imaging/ico_fixtures.h"

#include <algorithm>

#include "platform/gdiplus/decode/composite.h"

namespace decode_test {
namespace {

// Low byte first, so 0x0102 in 2 bytes comes out as 02 01; `bytes` may be at most 4, as a larger
// shift is undefined.
void Put(Bytes& out, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

bool HasAlpha(IconKind kind) { return kind == IconKind::kPng || kind == IconKind::kDib32Alpha; }

std::uint16_t Bits(IconKind kind) {
  switch (kind) {
    case IconKind::kDib1:
      return 1;
    case IconKind::kDib4:
      return 4;
    case IconKind::kDib8:
      return 8;
    case IconKind::kDib24:
      return 24;
    default:
      return 32;
  }
}

// A colour outside kIconColors gives 4, one past the last index; at 1 bit, an index above 1 would
// also spill into the neighbouring pixel's bit.
std::uint32_t IndexOf(const Rgb& c) {
  return static_cast<std::uint32_t>(std::find(kIconColors.begin(), kIconColors.end(), c) -
                                    kIconColors.begin());
}

Bytes PngEntry(const IconPicture& p) {
  PngSpec spec;
  spec.width = p.width;
  spec.height = p.height;
  spec.colorType = 6;
  for (std::uint32_t y = 0; y < p.height; ++y) {
    for (std::uint32_t x = 0; x < p.width; ++x) {
      const Rgb c = p.colorAt(x, y);
      Append(spec.samples, {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                            static_cast<std::uint8_t>(c.b), p.alphaAt(x, y)});
    }
  }
  return MakePng(spec);
}

// Colour rows then mask rows, both bottom-up and padded to 4 bytes; the DIB's height counts
// both.
Bytes DibEntry(IconKind kind, const IconPicture& p) {
  const std::uint16_t bits = Bits(kind);
  BmpSpec spec;
  spec.width = static_cast<std::int32_t>(p.width);
  spec.height = static_cast<std::int32_t>(2 * p.height);
  spec.bitCount = bits;
  if (bits <= 8) {
    spec.palette.assign(kIconColors.begin(), kIconColors.begin() + (bits == 1 ? 2 : 4));
    // The palette is shorter than 4 or 8 bits could address, so its length has to be stated.
    spec.colorsUsed = static_cast<std::uint32_t>(spec.palette.size());
  }
  for (std::uint32_t row = p.height; row-- > 0;) {
    Bytes stored;
    unsigned acc = 0;
    unsigned used = 0;
    for (std::uint32_t x = 0; x < p.width; ++x) {
      const Rgb c = p.colorAt(x, row);
      if (bits <= 8) {
        // The leftmost pixel ends in the highest bits: 4-bit indices 1 and 2 make 0x12.
        acc = acc << bits | IndexOf(c);
        used += bits;
        if (used == 8) {
          stored.push_back(static_cast<std::uint8_t>(acc));
          acc = used = 0;
        }
        continue;
      }
      Append(stored, {static_cast<std::uint8_t>(c.b), static_cast<std::uint8_t>(c.g),
                      static_cast<std::uint8_t>(c.r)});
      if (bits == 32) stored.push_back(kind == IconKind::kDib32Alpha ? p.alphaAt(x, row) : 0);
    }
    // Left-aligns a part-filled last byte: 1-bit pixels 1, 0, 1 leave acc 5 and used 3, stored as
    // 0xA0.
    if (used != 0) stored.push_back(static_cast<std::uint8_t>(acc << (8 - used)));
    PadRow(stored);
    spec.pixels.insert(spec.pixels.end(), stored.begin(), stored.end());
  }
  for (std::uint32_t row = p.height; row-- > 0;) {
    Bytes mask((p.width + 7) / 8, 0);
    for (std::uint32_t x = 0; x < p.width; ++x) {
      // An entry with alpha gets a mask that hides everything: it must not be used.
      const bool hidden = kind == IconKind::kDib32Alpha || p.alphaAt(x, row) < 128;
      // Pixel 10 sets 0x20 in the second byte.
      if (hidden) mask[x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
    }
    PadRow(mask);
    spec.pixels.insert(spec.pixels.end(), mask.begin(), mask.end());
  }
  Bytes bmp = MakeBmp(spec);
  return Bytes(bmp.begin() + 14, bmp.end());  // no file header in an icon
}

}  // namespace

Bytes MakeIconEntry(IconKind kind, const IconPicture& picture) {
  return kind == IconKind::kPng ? PngEntry(picture) : DibEntry(kind, picture);
}

Rgb ShownOverWhite(IconKind kind, const IconPicture& picture, std::uint32_t x, std::uint32_t y) {
  const Rgb c = picture.colorAt(x, y);
  const std::uint8_t a = picture.alphaAt(x, y);
  // kDib32Masked takes this path too, its alpha bytes being 0: alpha 127 shows white, 128 the full
  // colour.
  if (!HasAlpha(kind)) return a < 128 ? kWhite : c;
  auto over = [a](int v) { return int{gdiplus::OverWhite(static_cast<std::uint8_t>(v), a)}; };
  return {over(c.r), over(c.g), over(c.b)};
}

IconEntry Listed(Bytes data, std::uint32_t width, std::uint32_t height) {
  IconEntry entry;
  entry.data = std::move(data);
  entry.listedWidth = static_cast<std::uint8_t>(width);  // 256 becomes 0
  entry.listedHeight = static_cast<std::uint8_t>(height);
  return entry;
}

Bytes MakeIco(const std::vector<IconEntry>& entries, std::uint16_t type) {
  Bytes out;
  Put(out, 0, 2);
  Put(out, type, 2);
  Put(out, static_cast<std::uint32_t>(entries.size()), 2);
  // The first data follows the 6-byte header and 16 bytes per entry: 38 for two entries.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (const IconEntry& e : entries) {
    out.push_back(e.listedWidth);
    out.push_back(e.listedHeight);
    out.push_back(0);  // colour count
    out.push_back(0);
    Put(out, 1, 2);  // planes
    Put(out, e.listedBits, 2);
    Put(out, e.bytes.value_or(static_cast<std::uint32_t>(e.data.size())), 4);
    Put(out, e.offset.value_or(offset), 4);
    // Advances by the real size even when `bytes` or `offset` is overridden, so a false entry
    // leaves the later defaults pointing at their own data.
    offset += static_cast<std::uint32_t>(e.data.size());
  }
  for (const IconEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

}  // namespace decode_test
