/*
 * Polls the kernel's own thread count about once a millisecond until it is low enough or the limit
 * passes.
 */
#include "platform/gdiplus/worker/single_thread.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/gdiplus/sanitizers.h"

namespace gdiplus::worker {
namespace {

// The "Threads:" line of /proc/self/status; -1 when it cannot be read.
long ThreadCount() {
  const int status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (status < 0) return -1;
  char text[4096];
  const ssize_t got = ::read(status, text, sizeof text - 1);
  ::close(status);
  if (got <= 0) return -1;
  text[got] = '\0';
  // The leading newline ties the match to the start of a line.
  const char* line = std::strstr(text, "\nThreads:");
  if (line == nullptr) return -1;
  char* end = nullptr;
  const long count = std::strtol(line + std::strlen("\nThreads:"), &end, 10);
  // An unmoved end means no digits followed, which counts as unreadable.
  return end != line + std::strlen("\nThreads:") && count > 0 ? count : -1;
}

}  // namespace

bool AwaitSingleThread(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const long count = ThreadCount();
    if (count >= 1 && count <= 1 + kSanitizerThreads) return true;
    // Tested after the count, so even a zero limit gets one look; an unreadable count gives up at
    // once.
    if (count < 0 || std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace gdiplus::worker
