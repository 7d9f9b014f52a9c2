#include "platform/gdiplus/worker/reply_channel.h"

#include <time.h>

#include <chrono>

namespace gdiplus::worker {
namespace {

using namespace std::chrono_literals;

constexpr auto kBeat = 1s;
// Less than this in a second is the beating thread's own time, not work.
constexpr auto kWorkingCpu = 10ms;

std::chrono::nanoseconds ProcessCpuTime() {
  timespec now{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace

ReplyChannel::ReplyChannel() {
  // Without the thread a request still gets its answer; only one that takes longer than the
  // program waits is then ended.
  beating_.Start([this] { return Beat(); });
}

void ReplyChannel::Attach(int socket) {
  const std::lock_guard lock(mutex_);
  socket_ = socket;
}

ReplyChannel::~ReplyChannel() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  beating_.Join();
}

bool ReplyChannel::Send(channel::MessageType type, std::int32_t status,
                        std::initializer_list<std::span<const std::uint8_t>> parts) {
  const std::lock_guard lock(mutex_);
  return channel::WriteFrame(socket_, type, status, parts);
}

void ReplyChannel::BeginWork() {
  const std::lock_guard lock(mutex_);
  working_ = true;
}

void ReplyChannel::EndWork() {
  const std::lock_guard lock(mutex_);
  working_ = false;
}

Status ReplyChannel::Beat() {
  std::unique_lock lock(mutex_);
  auto before = ProcessCpuTime();
  while (!stopping_) {
    wake_.wait_for(lock, kBeat);
    if (stopping_) break;
    const auto now = ProcessCpuTime();
    if (working_ && now - before >= kWorkingCpu) {
      if (!channel::WriteFrame(socket_, channel::MessageType::kAlive, 0, {})) break;
    }
    before = now;
  }
  return Ok;
}

}  // namespace gdiplus::worker
