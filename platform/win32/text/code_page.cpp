// MultiByteToWideChar / WideCharToMultiByte for the one code page this platform has.
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win32/text/utf8_escape.h"
#include "platform/win32/win32_types.h"

namespace {

bool KnownCodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_UTF8; }

// Copies a result out as the Win32 calls do: a size of 0 asks for the length only; a buffer
// too small gets nothing and the call returns 0.
template <typename Unit>
int CopyOut(const std::basic_string<Unit>& result, Unit* buffer, int bufferLength) {
  const int needed = static_cast<int>(result.size());
  if (bufferLength == 0) return needed;
  if (buffer == nullptr || bufferLength < needed) return 0;
  std::memcpy(buffer, result.data(), result.size() * sizeof(Unit));
  return needed;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, LPCSTR text, int length, LPWSTR wide,
                        int wideLength) {
  if (!KnownCodePage(codePage) || text == nullptr || length == 0 || length < -1 || wideLength < 0) {
    return 0;
  }
  // A length of -1 takes the text up to and including its terminator.
  const std::size_t bytes = length == -1 ? std::strlen(text) + 1 : static_cast<std::size_t>(length);
  return CopyOut(win32::text::DecodeEscapedUtf8(std::string_view(text, bytes)), wide, wideLength);
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, LPCWSTR wide, int wideLength, LPSTR text,
                        int length, LPCSTR /*defaultChar*/, BOOL* usedDefault) {
  if (!KnownCodePage(codePage) || wide == nullptr || wideLength == 0 || wideLength < -1 ||
      length < 0) {
    return 0;
  }
  std::size_t units = static_cast<std::size_t>(wideLength);
  if (wideLength == -1) {
    units = 0;
    while (wide[units] != 0) ++units;
    ++units;
  }
  bool defaulted = false;
  const std::string result =
      win32::text::EncodeEscapedUtf8(std::u16string_view(wide, units), &defaulted);
  if (usedDefault) *usedDefault = defaulted ? TRUE : FALSE;
  return CopyOut(result, text, length);
}

int lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }
