// The JPEG XL rows put together from libjxl's runs: whatever order the runs arrive in, from
// however many threads, the sink gets whole rows top to bottom, holding only the rows begun
// and not yet handed on; after an early end, the rows begun go on and the gaps between them
// are white and not from the file.
#include "platform/gdiplus/decode/jxl/jxl_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

using gdiplus::JxlRows;

class RecordingSink final : public gdiplus::RowSink {
 public:
  Status Begin(std::uint32_t width, std::uint32_t height, std::uint32_t) override {
    width_ = width;
    rows.assign(height, std::vector<std::uint8_t>(std::size_t{width} * 3, 0));
    return Ok;
  }
  std::uint8_t* Next(std::uint32_t count) override {
    if (count != 1 || next_ >= rows.size()) return nullptr;
    return rows[next_].data();
  }
  void Commit(bool decoded) override { decodedRows.push_back(decoded), ++next_; }
  std::size_t Stride() const override { return std::size_t{width_} * 3; }

  std::vector<std::vector<std::uint8_t>> rows;
  std::vector<bool> decodedRows;  // in the order committed

 private:
  std::uint32_t width_ = 0;
  std::uint32_t next_ = 0;
};

constexpr std::uint32_t kWidth = 96;
constexpr std::uint32_t kHeight = 80;
constexpr std::uint32_t kGroup = 32;  // groups of 32 x 32: 3 across, 3 down (the last short)

// The value every pixel's channels carry: distinct per row and column.
float Sample(std::uint32_t x, std::uint32_t y) {
  return static_cast<float>((x + 3 * y) % 256) / 255.0f;
}

// One row of one group, as libjxl hands it over: RGB floats.
void PutRun(JxlRows& rows, std::uint32_t gx, std::uint32_t y) {
  std::vector<float> run;
  for (std::uint32_t x = gx * kGroup; x < (gx + 1) * kGroup; ++x) {
    for (int c = 0; c < 3; ++c) run.push_back(Sample(x, y));
  }
  JxlRows::Callback(&rows, gx * kGroup, y, kGroup, run.data());
}

// Groups in reverse raster order, each on a thread of its own, their rows bottom up.
TEST(JxlRowsTest, RunsInAnyOrderFromManyThreadsGiveRowsInOrder) {
  RecordingSink sink;
  ASSERT_EQ(sink.Begin(kWidth, kHeight, 1), Ok);
  JxlRows rows(sink, kWidth, kHeight, false);
  for (int gy = 2; gy >= 0; --gy) {
    std::vector<std::thread> threads;
    for (std::uint32_t gx = 0; gx < 3; ++gx) {
      threads.emplace_back([&, gx, gy] {
        const std::uint32_t top = static_cast<std::uint32_t>(gy) * kGroup;
        for (std::uint32_t y = std::min(top + kGroup, kHeight); y-- > top;) PutRun(rows, gx, y);
      });
    }
    for (std::thread& t : threads) t.join();
  }
  rows.DeliverBegun();
  ASSERT_EQ(sink.decodedRows.size(), kHeight);
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    EXPECT_TRUE(sink.decodedRows[y]);
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      ASSERT_EQ(sink.rows[y][x * 3 + 1], (x + 3 * y) % 256) << x << ", " << y;
    }
  }
  EXPECT_FALSE(rows.failed());
}

// In raster order of groups, a row goes on once its last group has put it together: about one
// band of groups is held, never the image.
TEST(JxlRowsTest, HoldsABandOfGroups) {
  RecordingSink sink;
  ASSERT_EQ(sink.Begin(kWidth, kHeight, 1), Ok);
  JxlRows rows(sink, kWidth, kHeight, false);
  for (std::uint32_t gy = 0; gy * kGroup < kHeight; ++gy) {
    for (std::uint32_t gx = 0; gx < 3; ++gx) {
      for (std::uint32_t y = gy * kGroup; y < std::min((gy + 1) * kGroup, kHeight); ++y) {
        PutRun(rows, gx, y);
      }
    }
    // Every row of the band is complete and gone before the next band begins.
    EXPECT_EQ(sink.decodedRows.size(), std::min((gy + 1) * kGroup, kHeight));
  }
  EXPECT_EQ(rows.peakRows(), kGroup);
}

// The data ended with the second band's first group done and one row of the third band's: the
// rows begun go on (white where nothing came), the rows between are white and not decoded,
// and nothing is handed on below the last row begun.
TEST(JxlRowsTest, AfterAnEarlyEndTheRowsBegunGoOn) {
  RecordingSink sink;
  ASSERT_EQ(sink.Begin(kWidth, kHeight, 1), Ok);
  JxlRows rows(sink, kWidth, kHeight, false);
  for (std::uint32_t gx = 0; gx < 3; ++gx) {
    for (std::uint32_t y = 0; y < kGroup; ++y) PutRun(rows, gx, y);
  }
  for (std::uint32_t y = kGroup; y < 2 * kGroup; ++y) PutRun(rows, 0, y);
  PutRun(rows, 1, 70);
  rows.DeliverBegun();
  ASSERT_EQ(sink.decodedRows.size(), 71u);
  for (std::uint32_t y = 0; y < 71; ++y) {
    EXPECT_EQ(sink.decodedRows[y], y < 2 * kGroup || y == 70) << y;
  }
  EXPECT_EQ(sink.rows[40][kGroup * 3], 0xFF) << "white beside the group that came";
  EXPECT_EQ(sink.rows[66][0], 0xFF) << "white between";
  EXPECT_EQ(sink.rows[70][kGroup * 3 + 1], (kGroup + 3 * 70) % 256);
}

// Alpha over white, clamped: libjxl's samples of a wide-gamut picture may lie outside 0-1.
TEST(JxlRowsTest, AlphaOverWhiteAndClamped) {
  RecordingSink sink;
  ASSERT_EQ(sink.Begin(4, 1, 1), Ok);
  JxlRows rows(sink, 4, 1, true);
  const float pixels[16] = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,  0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f, 0.5f, 1.7f, -0.3f, 0.5f, 1.0f};
  JxlRows::Callback(&rows, 0, 0, 4, pixels);
  ASSERT_EQ(sink.decodedRows.size(), 1u);
  const std::vector<std::uint8_t> expected = {255, 0, 0, 255, 255, 255, 128, 128, 255, 255, 0, 128};
  EXPECT_EQ(sink.rows[0], expected);
}

}  // namespace
