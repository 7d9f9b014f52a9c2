// Every PNG row filter must be undone exactly by a reader's reconstruction.
#include "platform/gdiplus/encode/png/png_filters.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

using gdiplus::png::FilterType;
using gdiplus::png::kBytesPerPixel;

// The reconstruction every PNG reader applies, written from the format's definition.
std::uint8_t Paeth(int a, int b, int c) {
  // Picks whichever of a, b and c is nearest to a + b - c, with ties going to a, then b. For a =
  // 10, b = 20, c = 12, p is 18 and the distances are 8, 2 and 6, so b wins. p is an int because
  // it can run from -255 to 510.
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Expects filtered without its leading type byte, and prior at least as long.
std::vector<std::uint8_t> Unfilter(FilterType type, const std::vector<std::uint8_t>& filtered,
                                   const std::vector<std::uint8_t>& prior) {
  std::vector<std::uint8_t> row(filtered.size());
  for (std::size_t i = 0; i < row.size(); ++i) {
    // The left neighbour comes from the row being rebuilt, not from the filtered bytes, so the
    // loop must run left to right. Before the first pixel, a and c count as 0.
    const int a = i >= kBytesPerPixel ? row[i - kBytesPerPixel] : 0;
    const int b = prior[i];
    const int c = i >= kBytesPerPixel ? prior[i - kBytesPerPixel] : 0;
    int predictor = 0;
    switch (type) {
      case FilterType::None:
        predictor = 0;
        break;
      case FilterType::Sub:
        predictor = a;
        break;
      case FilterType::Up:
        predictor = b;
        break;
      case FilterType::Average:
        // Added as ints, so the ninth bit is kept: (255 + 254) / 2 is 254.
        predictor = (a + b) / 2;
        break;
      case FilterType::Paeth:
        predictor = Paeth(a, b, c);
        break;
    }
    // The cast wraps modulo 256, as the filters' subtraction does: 250 + 10 gives 4.
    row[i] = static_cast<std::uint8_t>(filtered[i] + predictor);
  }
  return row;
}

TEST(PngFilters, EveryFilterIsUndoneByTheReadersReconstruction) {
  // A fixed seed, so a failure repeats with the same rows.
  std::mt19937 random(7);
  // Lengths around the vectorised blocks, and rows that make Paeth's ties likely (few values).
  for (const std::size_t pixels : {1u, 2u, 10u, 11u, 32u, 33u, 100u, 4099u}) {
    // Spread 256 covers the full byte range; spread 3 leaves only 0, 1 and 2.
    for (const int spread : {256, 3}) {
      const std::size_t length = pixels * kBytesPerPixel;
      std::vector<std::uint8_t> row(length), prior(length), out(length);
      for (auto& v : row) v = static_cast<std::uint8_t>(random() % spread);
      for (auto& v : prior) v = static_cast<std::uint8_t>(random() % spread);
      for (const FilterType type : {FilterType::None, FilterType::Sub, FilterType::Up,
                                    FilterType::Average, FilterType::Paeth}) {
        gdiplus::png::FilterRow(type, row.data(), prior.data(), length, out.data());
        EXPECT_EQ(Unfilter(type, out, prior), row) << "filter " << static_cast<int>(type) << ", "
                                                   << pixels << " pixels, spread " << spread;
      }
    }
  }
}

TEST(PngFilters, AdaptiveChoiceWritesItsTypeAndTheLeastSum) {
  std::mt19937 random(11);
  const std::size_t length = 64 * kBytesPerPixel;
  // out has one byte more than the row, for the filter type in front of the filtered bytes.
  std::vector<std::uint8_t> row(length), prior(length), out(length + 1), scratch(length);
  for (auto& v : prior) v = static_cast<std::uint8_t>(random());
  row = prior;  // Up leaves all zeros: nothing can beat it
  EXPECT_EQ(
      gdiplus::png::FilterRowAdaptive(row.data(), prior.data(), length, out.data(), scratch.data()),
      0u);
  EXPECT_EQ(out[0], static_cast<std::uint8_t>(FilterType::Up));
  // Drops the type byte, since Unfilter takes the samples alone.
  const std::vector<std::uint8_t> filtered(out.begin() + 1, out.end());
  EXPECT_EQ(Unfilter(FilterType::Up, filtered, prior), row);
}

}  // namespace
