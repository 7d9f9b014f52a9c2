// What the layer's threads may meet: no thread to be had (a start refused through the thread
// helper's seam, and a real process limit), and an exception anywhere inside a drawing or a
// save. Every copy is then the same as with threads, or there is no copy at all.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "platform/gdiplus/threads/thread.h"
#include "tests/imaging/fixtures/gdiplus_test_support.h"

namespace {

using namespace gdiplus_test;
namespace threads = gdiplus::threads;

struct Format {
  const char* ext;
  const char16_t* mime;
};
constexpr Format kFormats[] = {{"bmp", u"image/bmp"},
                               {"jpg", u"image/jpeg"},
                               {"gif", u"image/gif"},
                               {"tif", u"image/tiff"},
                               {"png", u"image/png"}};

// 1 MP: its uncompressed BMP and strip TIFF are drawn in shares. Drawn at 500 x 400, whose
// PNG is compressed by several threads.
constexpr INT kSourceWidth = 1024;
constexpr INT kSourceHeight = 1024;
constexpr INT kCopyWidth = 500;
constexpr INT kCopyHeight = 400;

void Picture(std::uint32_t x, std::uint32_t y, std::uint8_t* rgb) {
  rgb[0] = static_cast<std::uint8_t>(x * 7 ^ y);
  rgb[1] = static_cast<std::uint8_t>((x + y) * 3);
  rgb[2] = static_cast<std::uint8_t>(y * y / 64 + x / 8);
}

// The program's kind of wait: it sleeps until the worker wakes it.
std::mutex wakeMutex;
std::condition_variable woken;
void SleepingWait(GdipIsDoneProc isDone, void* context) {
  std::unique_lock lock(wakeMutex);
  woken.wait(lock, [&] { return isDone(context) != FALSE; });
}
void Wake(void*) {
  { std::lock_guard lock(wakeMutex); }
  woken.notify_all();
}

// Loads `source`, draws it at the copy's size and saves it as `copy`; the first failure.
Status DrawAndSave(const std::string& source, const std::string& copy, const std::u16string& mime) {
  return gdiplus_test::DrawAndSave(source, copy, mime, kCopyWidth, kCopyHeight);
}

class ThreadFailure : public StartedLibrary {
 protected:
  // The sources, one of each format, written once for every test.
  static void SetUpTestSuite() {
    GdiplusStartupInput input{1, nullptr, FALSE, FALSE};
    ULONG_PTR token = 0;
    ASSERT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
    sources = new ScratchFolder;
    GpBitmap* picture = MakeBitmap(kSourceWidth, kSourceHeight, Picture);
    for (const Format& format : kFormats) {
      ASSERT_EQ(Save(picture, Source(format), format.mime), Ok) << format.ext;
    }
    GdipDisposeImage(picture);
    GdiplusShutdown(token);
  }
  static void TearDownTestSuite() {
    delete sources;
    sources = nullptr;
  }
  void SetUp() override {
    StartedLibrary::SetUp();
    GdipSetWaitFunction(&SleepingWait, &Wake);
  }
  void TearDown() override {
    GdipSetWaitFunction(nullptr, nullptr);
    threads::testing::RefuseStarts(false);
    threads::testing::SetWorkHook(nullptr);
    StartedLibrary::TearDown();
  }

  static std::string Source(const Format& format) {
    return *sources / (std::string("source.") + format.ext);
  }
  std::string Copy(const std::string& prefix, const Format& format) const {
    return folder / (prefix + format.ext);
  }
  // Every source's copy in its own format, named PREFIX.EXT.
  bool CopyAll(const std::string& prefix) const {
    bool all = true;
    for (const Format& format : kFormats) {
      const Status status = DrawAndSave(Source(format), Copy(prefix, format), format.mime);
      EXPECT_EQ(status, Ok) << format.ext;
      all = all && status == Ok;
    }
    return all;
  }
  void ExpectSameCopies(const std::string& a, const std::string& b) const {
    for (const Format& format : kFormats) {
      const std::vector<std::uint8_t> first = ReadBytes(Copy(a, format));
      EXPECT_FALSE(first.empty()) << format.ext;
      EXPECT_TRUE(first == ReadBytes(Copy(b, format))) << format.ext;
    }
  }

  static ScratchFolder* sources;
  ScratchFolder folder;
};
ScratchFolder* ThreadFailure::sources = nullptr;

TEST_F(ThreadFailure, WithEveryStartRefusedEveryCopyIsTheThreadedOne) {
  ASSERT_TRUE(CopyAll("threaded."));
  const unsigned failedBefore = threads::testing::FailedStarts();
  threads::testing::RefuseStarts(true);
  ASSERT_TRUE(CopyAll("inline."));
  // At least the caller's worker of every drawing and every save.
  EXPECT_GE(threads::testing::FailedStarts() - failedBefore, 2 * std::size(kFormats));
  ExpectSameCopies("threaded.", "inline.");
  // Inside the drawing, as a worker runs it: the decoder's thread or the shares.
  for (const Format& format : kFormats) {
    threads::testing::RefuseStarts(false);
    gdiplus::RgbImage threaded;
    ASSERT_EQ(DrawInProcess(Source(format), kCopyWidth, kCopyHeight, threaded), Ok);
    threads::testing::RefuseStarts(true);
    const unsigned before = threads::testing::FailedStarts();
    gdiplus::RgbImage inlined;
    ASSERT_EQ(DrawInProcess(Source(format), kCopyWidth, kCopyHeight, inlined), Ok);
    EXPECT_GE(threads::testing::FailedStarts() - before, 1u) << format.ext;
    EXPECT_TRUE(threaded.pixels == inlined.pixels) << format.ext;
  }
}

// A process limit of one, as a container's pids limit or a crowded session gives: no thread
// can start, libgomp's included, whose failure to start one ends the process unless the GIF
// encoder keeps it from trying.
TEST_F(ThreadFailure, UnderAProcessLimitOfOneEveryCopyIsStillWrittenTheSame) {
  ASSERT_TRUE(CopyAll("threaded."));
  constexpr int kCannotDropRoot = 3;
  constexpr int kLimitNotEnforced = 4;
  // For the unprivileged user below.
  ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(sources->path().c_str(), 0755), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The limit does not hold for root: the copies are made by an unprivileged user.
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
      ::_exit(kCannotDropRoot);
    }
    const rlimit one{1, 1};
    if (::setrlimit(RLIMIT_NPROC, &one) != 0) ::_exit(kLimitNotEnforced);
    try {
      std::thread([] {}).join();
      ::_exit(kLimitNotEnforced);
    } catch (const std::system_error&) {
    }
    ::_exit(CopyAll("limited.") ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child was killed by signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == kCannotDropRoot) GTEST_SKIP() << "cannot change to uid 65534";
  if (WEXITSTATUS(status) == kLimitNotEnforced) GTEST_SKIP() << "RLIMIT_NPROC is not enforced";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ExpectSameCopies("threaded.", "limited.");
}

// Threads of this process now, as the kernel lists them.
int TaskCount() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
  ::closedir(tasks);
  return count;
}

// libimagequant's OpenMP takes the thread count of the thread that calls it, and the team's
// threads, once started, stay. Whatever count the caller set, the GIF encoder starts no team
// (one it cannot start ends the process) and writes the same bytes.
TEST_F(ThreadFailure, GifStartsNoOpenMpTeamAndIsTheSameWhateverTheCallersThreadCount) {
  const auto setThreads =
      reinterpret_cast<void (*)(int)>(::dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
  const auto getThreads = reinterpret_cast<int (*)()>(::dlsym(RTLD_DEFAULT, "omp_get_max_threads"));
  if (setThreads == nullptr || getThreads == nullptr) GTEST_SKIP() << "no OpenMP runtime loaded";
  GdipSetWaitFunction(nullptr, nullptr);  // the save runs on this thread, with its count
  const int previous = getThreads();
  const Format& gif = kFormats[2];
  for (const int threads : {1, 4}) {
    setThreads(threads);
    const int before = TaskCount();
    EXPECT_EQ(DrawAndSave(Source(gif), Copy(std::to_string(threads) + ".", gif), gif.mime), Ok);
    EXPECT_EQ(TaskCount(), before) << threads << " OpenMP threads";
  }
  setThreads(previous);
  const std::vector<std::uint8_t> one = ReadBytes(Copy("1.", gif));
  EXPECT_FALSE(one.empty());
  EXPECT_TRUE(one == ReadBytes(Copy("4.", gif)));
}

// The hook throws at its Nth call, counted from the start of one drawing or one save: every
// piece of work the helper runs (the caller's worker, the decoder, each share, each PNG
// stretch) is hit in turn, with each kind of exception.
enum class Thrown { kSystemError, kRuntimeError, kBadAlloc, kNotAnException };
constexpr Thrown kThrown[] = {Thrown::kSystemError, Thrown::kRuntimeError, Thrown::kBadAlloc,
                              Thrown::kNotAnException};
std::atomic<int> hookCalls{0};
std::atomic<int> throwAtCall{0};
Thrown thrown = Thrown::kSystemError;

void ThrowingHook() {
  if (++hookCalls != throwAtCall.load()) return;
  switch (thrown) {
    case Thrown::kSystemError:
      throw std::system_error(EAGAIN, std::generic_category());
    case Thrown::kRuntimeError:
      throw std::runtime_error("injected");
    case Thrown::kBadAlloc:
      throw std::bad_alloc();
    case Thrown::kNotAnException:
      throw 42;
  }
}

void ThrowAt(int call) {
  hookCalls = 0;
  throwAtCall = call;
}

// Inside a drawing (as a worker runs it: its decoder's thread, each share) an exception is the
// drawing's failure; inside a save (the caller's worker, each PNG stretch) it leaves no copy.
TEST_F(ThreadFailure, AnExceptionInsideADrawingOrASaveLeavesNoCopy) {
  threads::testing::SetWorkHook(&ThrowingHook);
  // PNG: a decoder thread; BMP: shares. Both saved as PNG, in stretches.
  for (const Format& source : {kFormats[4], kFormats[0]}) {
    gdiplus::RgbImage pixels;
    ThrowAt(0);
    ASSERT_EQ(DrawInProcess(Source(source), kCopyWidth, kCopyHeight, pixels), Ok);
    const int drawCalls = hookCalls;
    EXPECT_GE(drawCalls, 1) << source.ext;

    GpImage* image = nullptr;
    ASSERT_EQ(GdipLoadImageFromFile(Wide(Source(source)).c_str(), &image), Ok);
    GpBitmap* drawn = MakeBitmap(kCopyWidth, kCopyHeight);
    GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipGetImageGraphicsContext(drawn, &graphics), Ok);
    ASSERT_EQ(GdipDrawImageRectI(graphics, image, 0, 0, kCopyWidth, kCopyHeight), Ok);
    ThrowAt(0);
    ASSERT_EQ(Save(drawn, folder / "copy.png", u"image/png"), Ok);
    const int saveCalls = hookCalls;
    std::remove((folder / "copy.png").c_str());
    EXPECT_GE(saveCalls, 2) << source.ext;  // the caller's worker and what it started
    const std::vector<std::string> names = folder.Names();

    for (const Thrown kind : kThrown) {
      thrown = kind;
      for (int call = 1; call <= drawCalls; ++call) {
        ThrowAt(call);
        gdiplus::RgbImage failed;
        EXPECT_NE(DrawInProcess(Source(source), kCopyWidth, kCopyHeight, failed), Ok)
            << source.ext << " drawing, call " << call;
      }
      for (int call = 1; call <= saveCalls; ++call) {
        ThrowAt(call);
        EXPECT_NE(Save(drawn, folder / "copy.png", u"image/png"), Ok)
            << source.ext << " save, call " << call;
      }
      EXPECT_EQ(folder.Names(), names) << source.ext;
    }
    ThrowAt(0);
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(drawn);
    GdipDisposeImage(image);
  }
}

}  // namespace
