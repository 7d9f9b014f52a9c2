// Fixed-width integers in a file's byte order: PNG, zlib and ISO-BMFF store them big-endian,
// BMP and RIFF little-endian.
#pragma once

#include <cstdint>

namespace gdiplus {

// The shifts run 24, 16, 8, 0, so 0x01020304 is stored as 01 02 03 04. Needs four writable bytes,
// at any alignment.
inline void PutU32BigEndian(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

inline void PutU16LittleEndian(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

// The shifts run 0, 8, 16, 24, so 0x01020304 is stored as 04 03 02 01.
inline void PutU32LittleEndian(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

inline std::uint16_t U16LittleEndian(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

inline std::uint16_t U16BigEndian(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

// Each byte is widened to unsigned 32 bits before its shift: left as a promoted int, 0x80 or more
// shifted by 24 would reach the sign bit.
inline std::uint32_t U32BigEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
         std::uint32_t{p[3]};
}

inline std::uint32_t U32LittleEndian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

}  // namespace gdiplus
