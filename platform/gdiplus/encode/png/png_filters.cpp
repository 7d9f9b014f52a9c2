#include "platform/gdiplus/encode/png/png_filters.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace gdiplus::png {
namespace {

constexpr std::size_t kBpp = kBytesPerPixel;

// GCC at -O2 vectorises only loops whose trip count is a whole number of vectors, so rows are
// walked in fixed blocks with a scalar tail. Each output byte depends only on unfiltered input.
constexpr std::size_t kBlock = 32;

template <typename Op>
void ForEachByte(std::size_t from, std::size_t length, Op op) {
  std::size_t i = from;
  for (; i + kBlock <= length; i += kBlock) {
#if !defined(__clang__)  // clang vectorises the block unasked, and knows no GCC pragma
#pragma GCC ivdep
#endif
    for (std::size_t k = 0; k < kBlock; ++k) op(i + k);
  }
  for (; i < length; ++i) op(i);
}

std::uint8_t Difference(int value, int predictor) {
  return static_cast<std::uint8_t>(value - predictor);
}

void Sub(const std::uint8_t* row, std::size_t length, std::uint8_t* out) {
  for (std::size_t i = 0; i < kBpp && i < length; ++i) out[i] = row[i];
  ForEachByte(kBpp, length, [=](std::size_t i) { out[i] = Difference(row[i], row[i - kBpp]); });
}

void Up(const std::uint8_t* row, const std::uint8_t* prior, std::size_t length, std::uint8_t* out) {
  ForEachByte(0, length, [=](std::size_t i) { out[i] = Difference(row[i], prior[i]); });
}

void Average(const std::uint8_t* row, const std::uint8_t* prior, std::size_t length,
             std::uint8_t* out) {
  for (std::size_t i = 0; i < kBpp && i < length; ++i) out[i] = Difference(row[i], prior[i] >> 1);
  ForEachByte(kBpp, length,
              [=](std::size_t i) { out[i] = Difference(row[i], (row[i - kBpp] + prior[i]) >> 1); });
}

// Left, above, upper left: whichever is nearest to left + above - upper left, ties in that
// order.
int PaethPredictor(int a, int b, int c) {
  const int pa = std::abs(b - c);
  const int pb = std::abs(a - c);
  const int pc = std::abs(a + b - 2 * c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

void Paeth(const std::uint8_t* row, const std::uint8_t* prior, std::size_t length,
           std::uint8_t* out) {
  // With no pixel to the left the predictor is always the byte above.
  for (std::size_t i = 0; i < kBpp && i < length; ++i) out[i] = Difference(row[i], prior[i]);
  ForEachByte(kBpp, length, [=](std::size_t i) {
    out[i] = Difference(row[i], PaethPredictor(row[i - kBpp], prior[i], prior[i - kBpp]));
  });
}

std::uint64_t SumOfMagnitudes(const std::uint8_t* filtered, std::size_t length) {
  std::uint64_t sum = 0;
  ForEachByte(0, length, [&](std::size_t i) {
    sum += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(filtered[i])));
  });
  return sum;
}

}  // namespace

void FilterRow(FilterType type, const std::uint8_t* row, const std::uint8_t* prior,
               std::size_t length, std::uint8_t* out) {
  switch (type) {
    case FilterType::None:
      std::memcpy(out, row, length);
      return;
    case FilterType::Sub:
      return Sub(row, length, out);
    case FilterType::Up:
      return Up(row, prior, length, out);
    case FilterType::Average:
      return Average(row, prior, length, out);
    case FilterType::Paeth:
      return Paeth(row, prior, length, out);
  }
}

std::uint64_t FilterRowAdaptive(const std::uint8_t* row, const std::uint8_t* prior,
                                std::size_t length, std::uint8_t* out, std::uint8_t* scratch) {
  // The best row so far and the one being tried trade places, so each candidate is written
  // once and only the winner, if it ended up in scratch, is copied.
  std::uint8_t* best = out + 1;
  std::uint8_t* trial = scratch;
  FilterType bestType = FilterType::None;
  FilterRow(FilterType::None, row, prior, length, best);
  std::uint64_t bestSum = SumOfMagnitudes(best, length);
  for (FilterType type :
       {FilterType::Sub, FilterType::Up, FilterType::Average, FilterType::Paeth}) {
    FilterRow(type, row, prior, length, trial);
    const std::uint64_t sum = SumOfMagnitudes(trial, length);
    if (sum < bestSum) {
      bestSum = sum;
      bestType = type;
      std::swap(best, trial);
    }
  }
  if (best != out + 1) std::memcpy(out + 1, best, length);
  out[0] = static_cast<std::uint8_t>(bestType);
  return bestSum;
}

}  // namespace gdiplus::png
