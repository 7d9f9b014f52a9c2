// GoogleTest prints a Status by its name and value ("OutOfMemory (3)") instead of a bare
// number. Found by argument-dependent lookup: every test that compares statuses includes it
// through its support header.
#pragma once

#include <ostream>

#include "platform/gdiplus/gdiplus.h"

inline void PrintTo(Status status, std::ostream* out) {
  *out << StatusName(status) << " (" << static_cast<int>(status) << ")";
}
