/*
 * Loads the image files a script names and rejects those whose internal sizes and offsets do not
 * add up. Both loaders read the whole file into memory and then check it from the front, each
 * check making sure that the bytes the next one reads exist. The little-endian readers do no
 * bounds checks of their own and depend on that order. Failures throw std::runtime_error with the
 * path in the message.
 */
#include "tools/rc/resource_files.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace win32::rc {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kCoreHeaderSize = 12;  // BITMAPCOREHEADER, the smallest DIB header
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::size_t kIconDirectorySize = 6;
constexpr std::size_t kIconEntrySize = 16;

std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path.string());
  return bytes;
}

std::uint32_t Le16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8);
}
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return Le16(b, at) | (Le16(b, at + 2) << 16);
}

// Where the bits start in a packed DIB: after the header, the BI_BITFIELDS masks of a
// 40-byte header, and the colour table.
std::size_t BitsOffsetInDib(const std::vector<std::uint8_t>& file, std::size_t headerSize) {
  const std::size_t h = kFileHeaderSize;
  if (headerSize == kCoreHeaderSize) {
    // A core header's colour table has 3-byte entries and no count: 8 bits per pixel give 12 + 256
    // * 3 = 780.
    std::uint32_t bitCount = Le16(file, h + 10);
    std::size_t colours = bitCount <= 8 ? (std::size_t{1} << bitCount) : 0;
    return headerSize + colours * 3;
  }
  std::uint32_t bitCount = Le16(file, h + 14);
  std::uint32_t compression = Le32(file, h + 16);
  std::size_t colours = Le32(file, h + 32);
  // A count of 0 at 8 bits or fewer means a full table: 8 bits give 40 + 256 * 4 = 1064 with a
  // 40-byte header.
  if (colours == 0 && bitCount <= 8) colours = std::size_t{1} << bitCount;
  // Larger headers hold the masks inside themselves; only the 40-byte one has three 4-byte masks
  // after it.
  std::size_t masks = (headerSize == kInfoHeaderSize && compression == kBiBitfields) ? 12 : 0;
  return headerSize + masks + colours * 4;
}

}  // namespace

std::vector<std::uint8_t> LoadPackedDib(const std::filesystem::path& path) {
  std::vector<std::uint8_t> file = ReadWholeFile(path);
  const std::string name = path.string();
  if (file.size() < kFileHeaderSize + kCoreHeaderSize || file[0] != 'B' || file[1] != 'M') {
    throw std::runtime_error(name + " is not a BMP file");
  }
  std::size_t headerSize = Le32(file, kFileHeaderSize);
  if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) {
    throw std::runtime_error(name + ": unknown bitmap header size " + std::to_string(headerSize));
  }
  // Must come before BitsOffsetInDib, which reads up to byte 36 of a header of 40 bytes or more.
  if (file.size() < kFileHeaderSize + headerSize) {
    throw std::runtime_error(name + " is cut short inside its bitmap header");
  }
  // A packed DIB has no offset field: the bits must already sit right after the colour table.
  std::size_t bitsOffset = Le32(file, 10);
  if (bitsOffset != kFileHeaderSize + BitsOffsetInDib(file, headerSize) ||
      bitsOffset > file.size()) {
    throw std::runtime_error(name + ": the pixel data does not follow the colour table");
  }
  return std::vector<std::uint8_t>(file.begin() + kFileHeaderSize, file.end());
}

std::vector<std::uint8_t> LoadIconFile(const std::filesystem::path& path) {
  std::vector<std::uint8_t> file = ReadWholeFile(path);
  const std::string name = path.string();
  if (file.size() < kIconDirectorySize || Le16(file, 0) != 0 || Le16(file, 2) != 1) {
    throw std::runtime_error(name + " is not an icon file");
  }
  std::size_t count = Le16(file, 4);
  if (count == 0 || file.size() < kIconDirectorySize + count * kIconEntrySize) {
    throw std::runtime_error(name + ": the icon directory is empty or cut short");
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t entry = kIconDirectorySize + i * kIconEntrySize;
    // Widened to 64 bits so that the sum below cannot wrap: 0xFFFFFFFF + 1 would be 0 in 32 bits
    // and pass the test.
    std::uint64_t size = Le32(file, entry + 8);
    std::uint64_t offset = Le32(file, entry + 12);
    if (size == 0 || offset + size > file.size()) {
      throw std::runtime_error(name + ": icon image " + std::to_string(i + 1) +
                               " lies outside the file");
    }
  }
  // Kept whole because the directory's offsets count from the start of the file.
  return file;
}

}  // namespace win32::rc
