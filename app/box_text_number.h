// The number a text box of the New Size dialog stands for: the C library's atoi rule with
// its loose ends fixed. Never fails; a text without leading digits is 0.
#pragma once

#include <cstdint>

std::int32_t BoxTextToNumber(const char* text);
