// PNG's five row filters for 8-bit truecolour, and the usual adaptive choice between them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdiplus::png {

enum class FilterType : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// Three bytes per pixel: the byte "to the left" is the same channel of the previous pixel.
inline constexpr std::size_t kBytesPerPixel = 3;

// Filters `length` bytes of `row` into `out`. `prior` is the unfiltered row above; for the
// first row it must be zeros.
void FilterRow(FilterType type, const std::uint8_t* row, const std::uint8_t* prior,
               std::size_t length, std::uint8_t* out);

// Writes the filter type byte and the filtered row (length + 1 bytes in all) with the filter
// whose output, read as signed bytes, has the least sum of absolute values. `scratch` holds
// `length` bytes. Returns that least sum.
std::uint64_t FilterRowAdaptive(const std::uint8_t* row, const std::uint8_t* prior,
                                std::size_t length, std::uint8_t* out, std::uint8_t* scratch);

}  // namespace gdiplus::png
