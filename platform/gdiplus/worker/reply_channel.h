// The worker's end of the channel: its replies, and while it works on a request a sign of
// life each second in which the process computed (its processor time grew), so that a
// worker stopped, or stuck waiting on itself, falls silent and is ended by the program
// (limits::kWorkerSilenceSeconds), while a large picture may take as long as it needs.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <span>

#include "platform/gdiplus/channel/wire.h"
#include "platform/gdiplus/threads/thread.h"

namespace gdiplus::worker {

class ReplyChannel {
 public:
  // Its thread starts at once, so that a worker made ready ahead of its source has it already.
  ReplyChannel();
  ~ReplyChannel();  // stops the signs of life
  // The channel from now on; before it nothing can be sent.
  void Attach(int socket);
  ReplyChannel(const ReplyChannel&) = delete;
  ReplyChannel& operator=(const ReplyChannel&) = delete;

  int socket() const { return socket_; }

  // One message whose payload is `parts` one after another; never interleaved with a sign of
  // life. False when the program is gone.
  bool Send(channel::MessageType type, std::int32_t status,
            std::initializer_list<std::span<const std::uint8_t>> parts);

  // Between the two, signs of life go out.
  void BeginWork();
  void EndWork();

 private:
  Status Beat();

  int socket_ = -1;  // set once, before any work
  std::mutex mutex_;
  std::condition_variable wake_;
  bool working_ = false;   // guarded by mutex_
  bool stopping_ = false;  // guarded by mutex_
  threads::Thread beating_;
};

// BeginWork for as long as it lives.
class WorkingOn {
 public:
  explicit WorkingOn(ReplyChannel& channel) : channel_(channel) { channel_.BeginWork(); }
  ~WorkingOn() { channel_.EndWork(); }
  WorkingOn(const WorkingOn&) = delete;
  WorkingOn& operator=(const WorkingOn&) = delete;

 private:
  ReplyChannel& channel_;
};

}  // namespace gdiplus::worker
