#include "platform/gdiplus/worker/spawner.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <span>
#include <utility>

#include "platform/gdiplus/channel/messages.h"
#include "platform/gdiplus/channel/wire.h"
#include "platform/gdiplus/decode/prepare_decoders.h"
#include "platform/gdiplus/decode/svg/svg_prepare.h"
#include "platform/gdiplus/file/read_ahead.h"
#include "platform/gdiplus/sandbox/sandbox.h"
#include "platform/gdiplus/sandbox/seccomp_filter.h"
#include "platform/gdiplus/worker/serve_source.h"
#include "platform/gdiplus/worker/single_thread.h"

namespace gdiplus::worker {
namespace {

// Long past the few milliseconds the preparing's threads take to end, even on a loaded machine;
// a thread that outlives it is left running and the workers are forked all the same.
constexpr std::chrono::milliseconds kPreparedThreadsEnd{2000};

// A program that was waiting for the hello sends its first source at once: this long is
// plenty, and a program that did not wait loses nothing by it.
constexpr std::chrono::milliseconds kFirstSourceWait{20};

// The program's end of the socket is the spawner's only tie to it: when the program ends, so
// do the spawner and, through their parent-death signal, the workers still running.
void EndWithParent() { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

// Nothing the program had open reaches the workers but what it hands over: every descriptor
// beyond the standard ones and the socket is closed.
void CloseInherited(int socket) {
  for (int fd = 3; fd < socket; ++fd) ::close(fd);
  ::syscall(SYS_close_range, socket + 1, ~0u, 0);
}

void Reap() {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
}

// A worker forked ahead of its source, sandboxed and waiting on its own socket: handing it a
// source costs one message, and the fork and the sandbox's set-up of the next one happen while
// this one works.
class ReadyWorker {
 public:
  ReadyWorker() = default;
  ~ReadyWorker() { Drop(); }
  ReadyWorker(const ReadyWorker&) = delete;
  ReadyWorker& operator=(const ReadyWorker&) = delete;

  bool made() const { return socket_ >= 0; }

  bool Make(int spawner, const WorkerOptions& options) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ends[0]);
      Become(spawner, ends[1], options);
    }
    ::close(ends[1]);
    if (pid < 0) {
      ::close(ends[0]);
      return false;
    }
    socket_ = ends[0];
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    return true;
  }

  // Hands the source over; the worker's pidfd, -1 when it could not take it (it is then gone).
  int Hand(std::span<const int> fds, const channel::SpawnRequest& request) {
    const bool handed = socket_ >= 0 && pidfd_ >= 0 &&
                        channel::SendDescriptors(socket_, fds, channel::BytesOf(request));
    const int pidfd = handed ? std::exchange(pidfd_, -1) : -1;
    Drop();
    return pidfd;
  }

 private:
  [[noreturn]] static void Become(int spawner, int socket, const WorkerOptions& options) {
    ::close(spawner);
    EndWithParent();
    sandbox::LimitResources(options.addressSpaceBytes);
    if (!sandbox::Enter(sandbox::Stage::kDecoder)) ::_exit(sandbox::kRefusedCallExit);
    ReplyChannel replies;
    int fds[3] = {-1, -1, -1};
    channel::SpawnRequest request;
    const int got = channel::ReceiveDescriptors(
        socket, fds, nullptr, {reinterpret_cast<std::uint8_t*>(&request), sizeof request});
    if (got != channel::DescriptorsWith(request)) ::_exit(1);
    ::close(socket);
    UseSourceDevice({request.deviceReadAhead, got == 3 ? fds[2] : -1});
    replies.Attach(fds[1]);
    ServeSource(fds[0], replies, options);
    // No destructors of static objects and no at-exit work: nothing of them is needed, and the
    // sanitizers' leak check at exit would trace the process, which the sandbox refuses.
    ::_exit(0);
  }

  void Drop() {
    if (socket_ >= 0) ::close(socket_);
    if (pidfd_ >= 0) {
      ::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0);
      ::close(pidfd_);
    }
    socket_ = pidfd_ = -1;
  }

  int socket_ = -1;
  int pidfd_ = -1;
};

// One request: the source, the worker's end of its channel and what the program knows of the
// source's device; the answer, the worker's pidfd or nothing.
bool Spawn(int socket, ReadyWorker& ready, const WorkerOptions& options) {
  int fds[3] = {-1, -1, -1};
  channel::SpawnRequest request;
  const int got = channel::ReceiveDescriptors(
      socket, fds, nullptr, {reinterpret_cast<std::uint8_t*>(&request), sizeof request});
  if (got < 0) return false;  // the program is gone
  int pidfd = -1;
  if (got == channel::DescriptorsWith(request)) {
    pidfd = ready.Hand({fds, static_cast<std::size_t>(got)}, request);
    // A worker that died waiting is replaced at once, and that one is handed the source.
    if (pidfd < 0 && ready.Make(socket, options)) {
      pidfd = ready.Hand({fds, static_cast<std::size_t>(got)}, request);
    }
  }
  for (int i = 0; i < got; ++i) ::close(fds[i]);
  const bool answered = pidfd >= 0 ? channel::SendDescriptors(socket, {&pidfd, 1})
                                   : channel::SendDescriptors(socket, {});
  if (pidfd >= 0) ::close(pidfd);
  Reap();
  return answered;
}

}  // namespace

int RunSpawner(int socket, const WorkerOptions& options) {
  EndWithParent();
  CloseInherited(socket);
  PrepareDecodersButSvg();
  sandbox::LeaveNetwork();
  const channel::Hello hello{channel::kProtocolVersion, static_cast<std::int32_t>(::getpid())};
  if (!channel::WriteFrame(socket, channel::MessageType::kHello, Ok, {channel::BytesOf(hello)})) {
    return 1;
  }
  // librsvg's warm-up takes tens of milliseconds, which a program that loads at once would
  // wait for: the first worker is forked before it and passes on a source it cannot open
  // (an SVG) to the next one. It is handed the first source at once if one comes at once;
  // otherwise the warm-up is done first.
  WorkerOptions early = options;
  early.passesOnFailures = true;
  ReadyWorker ready;
  AwaitSingleThread(kPreparedThreadsEnd);
  ready.Make(socket, early);
  const channel::Deadline firstSource = std::chrono::steady_clock::now() + kFirstSourceWait;
  if (channel::WaitReadable(socket, &firstSource) && !Spawn(socket, ready, early)) return 0;
  PrepareSvg();
  AwaitSingleThread(kPreparedThreadsEnd);
  if (!sandbox::Enter(sandbox::Stage::kSpawner)) return sandbox::kRefusedCallExit;
  do {
    if (!ready.made()) ready.Make(socket, options);
  } while (Spawn(socket, ready, options));
  return 0;
}

}  // namespace gdiplus::worker
