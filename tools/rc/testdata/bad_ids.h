/*
 * Defines IDB_SKIN as 109 beside a typed C++ constant.
 */
#pragma once
#define IDB_SKIN 109
inline constexpr int kNotForTheScript = 1;
