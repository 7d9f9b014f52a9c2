// A source that is not in the page cache, as on a card just put in, is read ahead of its
// decoder (file/read_ahead.h): its drawing is the drawing of the same file cached, also when
// the read-ahead cannot have its thread. The decoder runs here, as in a worker.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/gdiplus/file/read_ahead.h"
#include "platform/gdiplus/threads/thread.h"
#include "tests/imaging/fixtures/gdiplus_test_support.h"

namespace {

using namespace gdiplus_test;
namespace threads = gdiplus::threads;

// The formats whose decoders read their file in order (our TIFF copies have plain RGB strips,
// which are read in shares, each strip at its own offset). Noise and gradients, so that most of
// them span several pieces of the read-ahead.
struct Format {
  const char* ext;
  const char16_t* mime;
};
constexpr Format kFormats[] = {
    {"jpg", u"image/jpeg"}, {"gif", u"image/gif"}, {"png", u"image/png"}};
constexpr INT kSide = 1024;
constexpr INT kCopyWidth = 300;
constexpr INT kCopyHeight = 200;

void Picture(std::uint32_t x, std::uint32_t y, std::uint8_t* rgb) {
  const std::uint32_t noise = (x * 2654435761u) ^ (y * 40503u);
  rgb[0] = static_cast<std::uint8_t>(x / 4 + (noise & 15));
  rgb[1] = static_cast<std::uint8_t>(y / 4 + (noise >> 8 & 15));
  rgb[2] = static_cast<std::uint8_t>((x + y) / 8 + (noise >> 16 & 15));
}

// Drops the file's pages from the cache; false where the file system keeps them (tmpfs).
bool Evict(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool evicted = ::fstat(fd, &st) == 0 && st.st_size > 0 && ::fdatasync(fd) == 0 &&
                 ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
  if (evicted) {
    const auto size = static_cast<std::size_t>(st.st_size);
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    std::vector<unsigned char> resident((size + 4095) / 4096);
    evicted =
        map != MAP_FAILED && ::mincore(map, size, resident.data()) == 0 && (resident[0] & 1) == 0;
    if (map != MAP_FAILED) ::munmap(map, size);
  }
  ::close(fd);
  return evicted;
}

class ColdSource : public StartedLibrary {
 protected:
  // As on a card reader, whatever the device the test's files are on: the kernel reads 128 KiB
  // ahead, so the layer reads ahead itself.
  void SetUp() override {
    StartedLibrary::SetUp();
    gdiplus::read_ahead_testing::SetDeviceReadAhead(128 * 1024);
  }
  void TearDown() override {
    threads::testing::RefuseStarts(false);
    gdiplus::read_ahead_testing::SetDeviceReadAhead(-1);
    StartedLibrary::TearDown();
  }
  // `source` drawn at the copy's size.
  static gdiplus::RgbImage Drawn(const std::string& source) {
    gdiplus::RgbImage drawn;
    EXPECT_EQ(DrawInProcess(source, kCopyWidth, kCopyHeight, drawn), Ok);
    return drawn;
  }
  // Thread starts refused while `source` is drawn into `drawn`.
  static unsigned RefusedStartsOfADrawing(const std::string& source, gdiplus::RgbImage& drawn) {
    threads::testing::RefuseStarts(true);
    const unsigned before = threads::testing::FailedStarts();
    drawn = Drawn(source);
    const unsigned refused = threads::testing::FailedStarts() - before;
    threads::testing::RefuseStarts(false);
    return refused;
  }

  ScratchFolder folder;
};

TEST_F(ColdSource, ACopyOfAColdSourceIsTheCopyOfItCached) {
  GpBitmap* picture = MakeBitmap(kSide, kSide, Picture);
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.ext);
    const std::string source = folder / (std::string("source.") + format.ext);
    ASSERT_EQ(Save(picture, source, format.mime), Ok);
    const gdiplus::RgbImage cached = Drawn(source);
    gdiplus::RgbImage unused;
    const unsigned refusedCached = RefusedStartsOfADrawing(source, unused);
    if (!Evict(source)) GTEST_SKIP() << "the file system keeps its files in the cache";
    const gdiplus::RgbImage cold = Drawn(source);
    ASSERT_TRUE(Evict(source));
    // A cold source asks for the read-ahead's thread besides those of a cached one.
    gdiplus::RgbImage refused;
    EXPECT_GT(RefusedStartsOfADrawing(source, refused), refusedCached);
    EXPECT_FALSE(cached.pixels.empty());
    EXPECT_TRUE(cold.pixels == cached.pixels);
    EXPECT_TRUE(refused.pixels == cached.pixels);
  }
  GdipDisposeImage(picture);
}

}  // namespace
