/*
 * Supplies an empty resource table; the blank entry keeps the array non-empty.
 */
#include "platform/win32/resource_table.h"

namespace win32::resources {
const Entry kEntries[] = {{0, 0, nullptr, 0}};
const std::size_t kEntryCount = 0;
}  // namespace win32::resources
