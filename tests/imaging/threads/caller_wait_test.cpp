// Long calls run on the layer's own thread while the caller waits through the installed wait
// function; results are those of a call made without one.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/win32/keep_alive_wait.h"
#include "tests/imaging/fixtures/gdiplus_test_support.h"

namespace {

using namespace gdiplus_test;

std::atomic<int> waits{0};
std::atomic<bool> sawWorkUnfinished{false};
std::thread::id waitThread;

void CountingWait(GdipIsDoneProc isDone, void* context) {
  ++waits;
  waitThread = std::this_thread::get_id();
  while (!isDone(context)) {
    sawWorkUnfinished = true;
    std::this_thread::yield();
  }
}

class CallerWait : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    waits = 0;
    GdipSetWaitFunction(&CountingWait, nullptr);
  }
  void TearDown() override {
    GdipSetWaitFunction(nullptr, nullptr);
    StartedLibrary::TearDown();
  }
};

TEST_F(CallerWait, DrawingAndSavingWaitThroughItOnTheCallersThreadWithTheSameResult) {
  ScratchFolder folder;
  GpBitmap* source = MakeBitmap(64, 48, [](std::uint32_t x, std::uint32_t y, std::uint8_t* p) {
    p[0] = static_cast<std::uint8_t>(x * 4);
    p[1] = static_cast<std::uint8_t>(y * 5);
    p[2] = 77;
  });
  auto drawAndSave = [&](const std::string& name) {
    GpBitmap* target = MakeBitmap(20, 15);
    GpGraphics* graphics = nullptr;
    EXPECT_EQ(GdipGetImageGraphicsContext(target, &graphics), Ok);
    EXPECT_EQ(GdipDrawImageRectI(graphics, source, 0, 0, 20, 15), Ok);
    EXPECT_EQ(Save(target, folder / name, u"image/png"), Ok);
    GdipDeleteGraphics(graphics);
    GdipDisposeImage(target);
  };
  drawAndSave("waited.png");
  EXPECT_EQ(waits.load(), 2);
  EXPECT_EQ(waitThread, std::this_thread::get_id());

  GdipSetWaitFunction(nullptr, nullptr);
  drawAndSave("blocked.png");
  EXPECT_EQ(waits.load(), 2);
  EXPECT_EQ(ReadBytes(folder / "waited.png"), ReadBytes(folder / "blocked.png"));
  GdipDisposeImage(source);
}

TEST_F(CallerWait, AFailureInsideTheWorkIsTheCallsStatus) {
  ScratchFolder folder;
  GpBitmap* bitmap = MakeBitmap(4, 4);
  EXPECT_EQ(Save(bitmap, folder / "missing/a.png", u"image/png"), FileNotFound);
  EXPECT_EQ(waits.load(), 1);
  EXPECT_TRUE(folder.Names().empty());
  GdipDisposeImage(bitmap);
}

// The program's own wait, here without a toolkit (no Qt application in this test): it sleeps
// until the worker wakes it, so it asks isDone once before sleeping and once when woken, where
// a wait that polled would ask thousands of times during a drawing of some milliseconds.
std::atomic<int> asked{0};
GdipIsDoneProc wrappedIsDone = nullptr;
void CountingKeepAliveWait(GdipIsDoneProc isDone, void* context) {
  wrappedIsDone = isDone;
  WaitKeepingWindowsAlive(
      [](void* job) -> BOOL {
        ++asked;
        return wrappedIsDone(job);
      },
      context);
}

TEST_F(StartedLibrary, TheKeepAliveWaitWithoutAToolkitSleepsUntilWoken) {
  GdipSetWaitFunction(&CountingKeepAliveWait, &WakeKeepingWindowsAlive);
  GpBitmap* source = MakeBitmap(1600, 1200);
  GpBitmap* target = MakeBitmap(700, 500);
  GpGraphics* graphics = nullptr;
  ASSERT_EQ(GdipGetImageGraphicsContext(target, &graphics), Ok);
  for (int i = 0; i < 5; ++i) {
    asked = 0;
    EXPECT_EQ(GdipDrawImageRectI(graphics, source, 0, 0, 700, 500), Ok);
    EXPECT_LE(asked.load(), 3) << i;
  }
  GdipSetWaitFunction(nullptr, nullptr);
  GdipDeleteGraphics(graphics);
  GdipDisposeImage(target);
  GdipDisposeImage(source);
}

}  // namespace
