// OLE automation strings: the length (in bytes) sits just before the units, a zero unit after.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/win32/win32_types.h"

namespace {
using Prefix = std::uint32_t;
}

BSTR SysAllocStringLen(const WCHAR* text, UINT length) {
  // The largest length let through is 2147483644, so that prefix, units and terminator together
  // still fit a 32-bit byte count.
  if (length > (0xFFFFFFFFu - sizeof(Prefix)) / sizeof(WCHAR) - 1) return nullptr;
  const std::size_t bytes = sizeof(Prefix) + (static_cast<std::size_t>(length) + 1) * sizeof(WCHAR);
  auto* block = static_cast<unsigned char*>(std::malloc(bytes));
  if (block == nullptr) return nullptr;
  // Counts the text alone, without the terminator: 3 units store 6.
  const Prefix byteLength = length * sizeof(WCHAR);
  std::memcpy(block, &byteLength, sizeof(Prefix));
  auto* units = reinterpret_cast<WCHAR*>(block + sizeof(Prefix));
  if (text != nullptr) {
    std::memcpy(units, text, length * sizeof(WCHAR));
  } else {
    std::memset(units, 0, length * sizeof(WCHAR));
  }
  units[length] = 0;
  // The caller gets a pointer past the prefix, so it must go back through SysFreeString, which
  // steps back to the block's start.
  return units;
}

void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(Prefix));
}

UINT SysStringLen(BSTR text) {
  if (text == nullptr) return 0;
  Prefix byteLength;
  // Read from the prefix, so zero units inside the text count too.
  std::memcpy(&byteLength, reinterpret_cast<unsigned char*>(text) - sizeof(Prefix), sizeof(Prefix));
  return byteLength / sizeof(WCHAR);
}
