// The program's compiled resources, as the resource compiler (tools/rc) emits them
// from res/velmora.rc. The window layer reads them for LoadBitmapA, LoadIconA and
// DialogBoxParamA.
#pragma once

#include <cstddef>

namespace win32::resources {

// Resource types by their Win32 numbers.
inline constexpr unsigned kTypeBitmap = 2;  // a packed DIB: BITMAPINFOHEADER, then the bits
inline constexpr unsigned kTypeDialog = 5;  // a DLGTEMPLATEEX, as the resource compiler lays it out
inline constexpr unsigned kTypeGroupIcon = 14;  // a whole .ico file (directory and images)

struct Entry {
  unsigned type;
  unsigned id;
  const unsigned char* data;
  std::size_t size;
};

// Defined by the generated resource source.
extern const Entry kEntries[];
extern const std::size_t kEntryCount;

// The entry of that type and id, or null.
const Entry* Find(unsigned type, unsigned id);

}  // namespace win32::resources
