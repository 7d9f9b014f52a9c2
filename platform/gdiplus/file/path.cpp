#include "platform/gdiplus/file/path.h"

namespace gdiplus {

bool NarrowPath(const WCHAR* wide, std::string& bytes) {
  if (wide == nullptr || wide[0] == 0) return false;
  // With length -1 the count includes the terminator, which std::string keeps for itself.
  const int length = WideCharToMultiByte(CP_ACP, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return false;
  std::string converted(static_cast<std::size_t>(length), '\0');
  // A unit that has no byte form (say, a stray high surrogate) would name some other file.
  BOOL usedDefault = FALSE;
  if (WideCharToMultiByte(CP_ACP, 0, wide, -1, converted.data(), length, nullptr, &usedDefault) !=
          length ||
      usedDefault) {
    return false;
  }
  converted.resize(static_cast<std::size_t>(length) - 1);
  bytes = std::move(converted);
  return true;
}

}  // namespace gdiplus
