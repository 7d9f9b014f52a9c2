// The read-ahead hands the reader exactly the file's bytes whatever its reads look like (in
// order, across pieces, skipping ahead, going back, past the end), is not worth starting for a
// file in the page cache or on a device the kernel reads far ahead, takes what is cached from
// the cache alone, and gives way when no thread can be had or the reads keep jumping.
#include "platform/gdiplus/file/read_ahead.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "platform/gdiplus/threads/thread.h"
#include "tests/support/scratch_folder.h"

namespace {

using gdiplus::ReadAhead;
namespace threads = gdiplus::threads;

// Small pieces, so that a small file spans many of them.
constexpr ReadAhead::Shape kSmall{16 * 1024, 3};
constexpr std::size_t kFileBytes = 300 * 1024 + 123;  // not on a piece's or a page's edge
constexpr long long kCardReaderReadAhead = 128 * 1024;

std::vector<std::uint8_t> Contents() {
  std::vector<std::uint8_t> bytes(kFileBytes);
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : bytes) {
    state = state * 1103515245 + 12345;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

class ReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A card reader's read-ahead, whatever the device the test's files are on.
    gdiplus::read_ahead_testing::SetDeviceReadAhead(kCardReaderReadAhead);
    path_ = folder_.Write("source.bin", contents_);
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd_, 0);
  }
  void TearDown() override {
    threads::testing::RefuseStarts(false);
    gdiplus::read_ahead_testing::SetDeviceReadAhead(-1);
    if (fd_ >= 0) ::close(fd_);
  }
  // Drops the file's pages from the cache, as for a card just put in; false where the file
  // system keeps them (tmpfs holds its files in the cache).
  bool Evict() const {
    if (::fdatasync(fd_) != 0 || ::posix_fadvise(fd_, 0, 0, POSIX_FADV_DONTNEED) != 0) {
      return false;
    }
    void* map = ::mmap(nullptr, kFileBytes, PROT_READ, MAP_SHARED, fd_, 0);
    if (map == MAP_FAILED) return false;
    std::vector<unsigned char> resident((kFileBytes + 4095) / 4096);
    const bool asked = ::mincore(map, kFileBytes, resident.data()) == 0;
    ::munmap(map, kFileBytes);
    return asked && (resident[0] & 1) == 0;
  }
  // Reads [offset, offset + length) as SourceFile does: from the read-ahead first, the rest
  // itself; checks the bytes against the file's.
  void ExpectRead(ReadAhead& ahead, std::uint64_t offset, std::size_t length) const {
    std::vector<std::uint8_t> got(length);
    std::size_t done = ahead.Read(offset, got.data(), length);
    while (done < length) {
      const ssize_t n =
          ::pread(fd_, got.data() + done, length - done, static_cast<off_t>(offset + done));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    const std::size_t inFile = offset >= kFileBytes ? 0 : std::min(length, kFileBytes - offset);
    ASSERT_EQ(done, inFile) << "at " << offset;
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(done),
                           contents_.begin() + static_cast<std::ptrdiff_t>(offset)))
        << "at " << offset << ", " << length << " bytes";
  }

  const std::vector<std::uint8_t> contents_ = Contents();
  test_support::ScratchFolder folder_;
  std::string path_;
  int fd_ = -1;
};

TEST_F(ReadAheadTest, ReadsInOrderOfEverySizeGiveTheFilesBytes) {
  for (const std::size_t size : {1u, 255u, 4096u, 16u * 1024u, 70000u}) {
    for (const bool cold : {false, true}) {
      if (cold && !Evict()) continue;
      const auto ahead = ReadAhead::Start(fd_, kFileBytes, 0, kSmall);
      ASSERT_NE(ahead, nullptr);
      for (std::uint64_t at = 0; at < kFileBytes; at += size) ExpectRead(*ahead, at, size);
      ExpectRead(*ahead, kFileBytes, 10);  // at the end: nothing
      EXPECT_EQ(ahead->counts().moves, 0u) << size;
    }
  }
}

TEST_F(ReadAheadTest, ReadsThatSkipOrGoBackGiveTheFilesBytes) {
  struct Step {
    std::uint64_t offset;
    std::size_t length;
  };
  // From a header in the middle of the file: ahead past the pieces, back to the start,
  // across a piece's edge, to the last bytes and past them.
  constexpr Step kSteps[] = {{100 * 1024, 100},
                             {200 * 1024 + 7, 5000},
                             {10, 40000},
                             {16 * 1024 - 3, 6},
                             {kFileBytes - 50, 200}};
  for (const bool cold : {false, true}) {
    if (cold && !Evict()) continue;
    const auto ahead = ReadAhead::Start(fd_, kFileBytes, 100 * 1024, kSmall);
    ASSERT_NE(ahead, nullptr);
    for (const Step& step : kSteps) ExpectRead(*ahead, step.offset, step.length);
  }
}

TEST_F(ReadAheadTest, ReadsThatKeepJumpingAreLeftToTheReader) {
  const auto ahead = ReadAhead::Start(fd_, kFileBytes, 0, kSmall);
  ASSERT_NE(ahead, nullptr);
  for (int jump = 0; jump < 8; ++jump) ExpectRead(*ahead, (jump % 2) * 200 * 1024, 100);
  std::uint8_t byte = 0;
  EXPECT_EQ(ahead->Read(0, &byte, 1), 0u);  // given up: the reader reads for itself
}

// A file in the page cache is not worth reading ahead, and what is cached is copied from the
// cache: no piece of it goes to the device. A file that is not cached goes by direct reads
// where the file system has them, else by ordinary ones.
TEST_F(ReadAheadTest, ACachedFileIsTakenFromTheCacheAndAColdOneFromTheDevice) {
  std::vector<std::uint8_t> all(kFileBytes);
  ASSERT_EQ(::pread(fd_, all.data(), all.size(), 0), static_cast<ssize_t>(kFileBytes));
  EXPECT_FALSE(ReadAhead::Worthwhile(fd_, kFileBytes, kFileBytes));
  for (const bool cold : {false, true}) {
    if (cold && !Evict()) GTEST_SKIP() << "the file system keeps its files in the cache";
    EXPECT_EQ(ReadAhead::Worthwhile(fd_, kFileBytes, 0), cold);
    // Where the kernel reads ahead as far as a piece or farther, it is left to it.
    gdiplus::read_ahead_testing::SetDeviceReadAhead(8 << 20);
    EXPECT_FALSE(ReadAhead::Worthwhile(fd_, kFileBytes, 0));
    gdiplus::read_ahead_testing::SetDeviceReadAhead(kCardReaderReadAhead);
    const auto ahead = ReadAhead::Start(fd_, kFileBytes, 0, kSmall);
    ASSERT_NE(ahead, nullptr);
    for (std::uint64_t at = 0; at < kFileBytes; at += 8192) ExpectRead(*ahead, at, 8192);
    const ReadAhead::Counts counts = ahead->counts();
    if (cold) {
      EXPECT_EQ(counts.cached, 0u);
      EXPECT_GT(counts.direct + counts.buffered, 0u);
    } else {
      EXPECT_GT(counts.cached, 0u);
      EXPECT_EQ(counts.direct + counts.buffered, 0u);
    }
  }
}

TEST_F(ReadAheadTest, WithoutAThreadThereIsNoReadAhead) {
  threads::testing::RefuseStarts(true);
  EXPECT_EQ(ReadAhead::Start(fd_, kFileBytes, 0, kSmall), nullptr);
}

}  // namespace
