// EXIF orientation (1-8): how the stored pixels lie against the upright picture. One table
// says it for every value; the upright size, the turn and the scaler's axes all read it.
#pragma once

#include <array>
#include <cstdint>

namespace gdiplus {

// Whether the stored rows are the upright columns (a quarter turn), and whether each stored
// axis runs against the upright axis it lies along.
struct StoredAxes {
  bool transposed = false;
  bool xReversed = false;
  bool yReversed = false;
  constexpr bool upright() const { return !transposed && !xReversed && !yReversed; }
};

// Indexed by orientation - 1: 1 upright, 2 mirrored, 3 turned half round, 4 flipped,
// 5 transposed, 6 turned a quarter clockwise to show, 7 transverse, 8 turned a quarter
// counter-clockwise to show.
inline constexpr std::array<StoredAxes, 8> kOrientations = {{
    {false, false, false},
    {false, true, false},
    {false, true, true},
    {false, false, true},
    {true, false, false},
    {true, false, true},
    {true, true, true},
    {true, true, false},
}};

// A value the table has. Any other one means "upright", as a viewer would treat it.
constexpr bool IsOrientation(int value) {
  return value >= 1 && value <= static_cast<int>(kOrientations.size());
}

constexpr StoredAxes AxesOf(int orientation) {
  return IsOrientation(orientation) ? kOrientations[orientation - 1] : StoredAxes{};
}

// 5-8 turn the image a quarter, so the upright width is the stored height.
constexpr bool OrientationSwapsAxes(int orientation) { return AxesOf(orientation).transposed; }

constexpr std::uint32_t OrientedWidth(std::uint32_t width, std::uint32_t height, int orientation) {
  return OrientationSwapsAxes(orientation) ? height : width;
}

constexpr std::uint32_t OrientedHeight(std::uint32_t width, std::uint32_t height, int orientation) {
  return OrientationSwapsAxes(orientation) ? width : height;
}

}  // namespace gdiplus
