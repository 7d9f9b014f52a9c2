// Lays a dialog out as the DLGTEMPLATEEX binary that DialogBoxParamA reads.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/rc/resource_script.h"

namespace win32::rc {

// Little-endian: the header (dlgVer 1, signature 0xFFFF, helpID, exStyle, style, cDlgItems,
// x, y, cx, cy, no menu, the default class, the caption, and the font when DS_SETFONT is set),
// then each item on a 4-byte boundary (helpID, exStyle, style, x, y, cx, cy, id as 32 bits,
// class as 0xFFFF + ordinal or a name, title, no creation data).
std::vector<std::uint8_t> EncodeDialogTemplate(const Dialog& dialog);

}  // namespace win32::rc
