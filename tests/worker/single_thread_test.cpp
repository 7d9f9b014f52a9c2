// Before it forks, the spawner waits for the threads its libraries started to end: a child
// forked beside one of them may inherit a lock that thread held, and hang on it.
#include "platform/gdiplus/worker/single_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Each case runs in a process of its own, which starts with one thread.
void ExitWithTheWait(std::chrono::milliseconds threadLives, std::chrono::milliseconds limit) {
  std::thread([threadLives] { std::this_thread::sleep_for(threadLives); }).detach();
  std::_Exit(gdiplus::worker::AwaitSingleThread(limit) ? 0 : 1);
}

TEST(SingleThreadDeathTest, WaitsForAThreadThatEndsAndGivesUpOnOneThatLingers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    std::chrono::milliseconds threadLives;
    std::chrono::milliseconds limit;
    int exitCode;
  };
  for (const Case& c : {Case{200ms, 10'000ms, 0}, Case{60'000ms, 100ms, 1}}) {
    EXPECT_EXIT(ExitWithTheWait(c.threadLives, c.limit), ::testing::ExitedWithCode(c.exitCode), "")
        << "a thread of " << c.threadLives.count() << " ms, waited for up to " << c.limit.count()
        << " ms";
  }
}

}  // namespace
