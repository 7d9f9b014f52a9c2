// Saving replaces an output only with a complete new file; a failed save leaves nothing new
// behind and an existing output exactly as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/gdiplus/file/safe_save.h"
#include "platform/gdiplus/file/temp_file.h"
#include "tests/imaging/fixtures/gdiplus_test_support.h"

namespace {

using namespace gdiplus_test;

class Saving : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    bitmap_ = MakeBitmap(64, 48, [](std::uint32_t x, std::uint32_t y, std::uint8_t* p) {
      p[0] = static_cast<std::uint8_t>(x * 4), p[1] = static_cast<std::uint8_t>(y * 5), p[2] = 90;
    });
  }
  void TearDown() override {
    GdipDisposeImage(bitmap_);
    StartedLibrary::TearDown();
  }

  std::string Contents(const std::string& path) {
    const auto bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }

  GpBitmap* bitmap_ = nullptr;
  ScratchFolder folder_;
};

// With an unnamed file and, as where the file system has none, with a named one.
TEST_F(Saving, ReplacesAnExistingFileAndLeavesNothingElse) {
  for (const bool named : {false, true}) {
    gdiplus::TempFile::UseNamedFilesForTesting(named);
    const std::string path = folder_ / "photo_resized.png";
    WriteBytes(path, "an earlier output");
    ASSERT_EQ(Save(bitmap_, path, u"image/png"), Ok);
    const auto bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 8u);
    EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"photo_resized.png"});
    // And once more over its own earlier output, and as a new file.
    ASSERT_EQ(Save(bitmap_, path, u"image/png"), Ok);
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"photo_resized.png"});
    std::filesystem::remove(path);
    ASSERT_EQ(Save(bitmap_, path, u"image/png"), Ok);
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_EQ(folder_.Names(), std::vector<std::string>{"photo_resized.png"});
  }
  gdiplus::TempFile::UseNamedFilesForTesting(false);
}

TEST_F(Saving, FailuresLeaveNoFileBehindAndTheOldOneIntact) {
  WriteBytes(folder_ / "notes.txt", "a file, not a folder");
  WriteBytes(folder_ / "wide_resized.jpg", "an earlier output");
  std::filesystem::create_directory(folder_ / "taken_resized.png");
  struct Failure {
    const char* why;
    std::string path;
    std::u16string mime;
    GpBitmap* bitmap;
    Status status;
  };
  GpBitmap* tooWide = MakeBitmap(65501, 2);  // beyond what JPEG can hold
  const Failure failures[] = {
      {"missing folder", folder_ / "missing/photo_resized.png", u"image/png", bitmap_,
       FileNotFound},
      {"folder is a file", folder_ / "notes.txt/photo_resized.png", u"image/png", bitmap_,
       FileNotFound},
      {"a folder stands at the path", folder_ / "taken_resized.png", u"image/png", bitmap_,
       Win32Error},
      {"the encoder refuses", folder_ / "wide_resized.jpg", u"image/jpeg", tooWide, ValueOverflow},
      {"path ends in a slash", folder_ / "", u"image/png", bitmap_, Win32Error},
  };
  for (const Failure& f : failures) {
    EXPECT_EQ(Save(f.bitmap, f.path, f.mime), f.status) << f.why;
  }
  EXPECT_EQ(folder_.Names(),
            (std::vector<std::string>{"notes.txt", "taken_resized.png", "wide_resized.jpg"}));
  EXPECT_TRUE(std::filesystem::is_empty(folder_.path() / "taken_resized.png"));
  EXPECT_EQ(Contents(folder_ / "wide_resized.jpg"), "an earlier output");
  EXPECT_EQ(Contents(folder_ / "notes.txt"), "a file, not a folder");
  GdipDisposeImage(tooWide);
}

// A disk that fills up half-way through, simulated with the file size limit: writes beyond
// it fail with EFBIG (the signal it would raise is ignored for the test).
TEST_F(Saving, ADiskThatFillsUpLeavesTheOldFileIntact) {
  const std::string path = folder_ / "photo_resized.bmp";
  WriteBytes(path, "an earlier output");
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;  // the bitmap needs about 9 KiB as BMP
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Status status = Save(bitmap_, path, u"image/bmp");
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(status, Win32Error);  // EFBIG
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"photo_resized.bmp"});
  EXPECT_EQ(Contents(path), "an earlier output");
}

TEST_F(Saving, ANewFileGetsTheUsualPermissions) {
  for (const bool named : {false, true}) {
    gdiplus::TempFile::UseNamedFilesForTesting(named);
    for (const mode_t mask : {mode_t{022}, mode_t{077}, mode_t{0}}) {
      const mode_t previous = umask(mask);
      const std::string path = folder_ / ("mask" + std::to_string(mask) + std::to_string(named));
      const Status status = Save(bitmap_, path, u"image/png");
      umask(previous);
      ASSERT_EQ(status, Ok);
      struct stat info {};
      ASSERT_EQ(stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "umask " << mask << " named " << named;
    }
  }
  gdiplus::TempFile::UseNamedFilesForTesting(false);
}

// A save killed while the encoder writes: with an unnamed file (where the file system has
// them: tmpfs, ext4, btrfs, xfs) nothing is left; with a named one, as on FAT, its hidden
// temporary file is. Either way the earlier output is untouched.
TEST_F(Saving, ASaveKilledHalfWayLeavesTheEarlierOutputAndNoFileOfItsOwn) {
  const std::string path = folder_ / "photo_resized.png";
  WriteBytes(path, "an earlier output");
  {
    gdiplus::TempFile probe;
    ASSERT_EQ(probe.Create(folder_ / "probe"), 0);
    if (!probe.unnamed()) GTEST_SKIP() << "the scratch folder's file system has no unnamed files";
  }
  for (const bool named : {false, true}) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      gdiplus::TempFile::UseNamedFilesForTesting(named);
      gdiplus::SaveSafely(path, [&](gdiplus::ByteSink& sink) {
        const std::vector<std::uint8_t> part(std::size_t{1} << 20, 0x5A);  // past the buffer
        sink.Write(part.data(), part.size());
        const char byte = named ? 'n' : 'u';
        if (write(ready[1], &byte, 1) != 1) _exit(1);
        for (;;) pause();  // killed here, inside the encoder's sink
        return Ok;
      });
      _exit(1);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    EXPECT_EQ(Contents(path), "an earlier output") << named;
    std::vector<std::string> names = folder_.Names();
    if (!named) {
      EXPECT_EQ(names, std::vector<std::string>{"photo_resized.png"});
      continue;
    }
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].rfind(".photo_resized.png.", 0), 0u) << names[0];
    std::filesystem::remove(folder_ / names[0]);
  }
}

// Names reach the layer as UTF-16 copies; bytes that are no UTF-8 must come back exactly.
TEST_F(Saving, TheFileGetsTheExactBytesOfItsName) {
  const std::string names[] = {
      "caf\xC3\xA9_resized.png",       // UTF-8
      "caf\xE9_resized.png",           // Latin-1, not UTF-8
      "\xFF\xFE odd_resized.png",      // bytes no text encoding would produce
      std::string(250, 'n') + ".png",  // leaves no room for a longer temporary name
  };
  for (const std::string& name : names) {
    ASSERT_EQ(Save(bitmap_, folder_ / name, u"image/png"), Ok) << name;
    EXPECT_TRUE(std::filesystem::exists(folder_ / name)) << name;
  }
  EXPECT_EQ(folder_.Names().size(), std::size(names));
}

}  // namespace
