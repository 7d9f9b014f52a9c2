// Reads the subset of the resource-script language that the program's script uses:
//   LANGUAGE lang, sublang
//   id DIALOGEX x, y, cx, cy [, helpId]  with STYLE, EXSTYLE, CAPTION, FONT, LANGUAGE,
//      then BEGIN/END (or { }) around CONTROL, DEFPUSHBUTTON, PUSHBUTTON, LTEXT, CTEXT,
//      RTEXT and EDITTEXT statements
//   id BITMAP "file"   and   id ICON "file"
// Ids are numbers (or names a shared header defines); numbers are decimal or hex; style expressions
// combine numbers and the constants of rc_constants.h with |, and NOT clears bits from the
// statement's default style.
#pragma once

#include <string_view>
#include <vector>

#include "tools/rc/rc_includes.h"
#include "tools/rc/resource_script.h"

namespace win32::rc {

// The script's resources in script order; throws RcError at the first fault. `names` (from the
// headers it includes) stand for their numbers, as the C preprocessor would put them.
std::vector<Resource> ParseScript(std::string_view source, const Names& names = {});

}  // namespace win32::rc
