#include "platform/gdiplus/worker/spawner.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/gdiplus/channel/messages.h"
#include "platform/gdiplus/channel/wire.h"
#include "platform/gdiplus/decode/prepare_decoders.h"
#include "platform/gdiplus/file/read_ahead.h"
#include "platform/gdiplus/sandbox/sandbox.h"
#include "platform/gdiplus/sandbox/seccomp_filter.h"
#include "platform/gdiplus/worker/serve_source.h"

namespace gdiplus::worker {
namespace {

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

[[noreturn]] void BecomeWorker(int spawner, int source, int channel, SourceDevice device,
                               const WorkerOptions& options) {
  ::close(spawner);
  EndWithParent();
  UseSourceDevice(device);
  sandbox::LimitResources(options.addressSpaceBytes);
  if (!sandbox::Enter(sandbox::Stage::kDecoder)) ::_exit(sandbox::kRefusedCallExit);
  ServeSource(source, channel, options);
  // No destructors of static objects and no at-exit work: nothing of them is needed, and the
  // sanitizers' leak check at exit would trace the process, which the sandbox refuses.
  ::_exit(0);
}

// One request: the source, the worker's end of its channel and what the program knows of the
// source's device; the answer, the new worker's pidfd or nothing.
bool Spawn(int socket, const WorkerOptions& options) {
  int fds[3] = {-1, -1, -1};
  channel::SpawnRequest request;
  const int got = channel::ReceiveDescriptors(
      socket, fds, nullptr, {reinterpret_cast<std::uint8_t*>(&request), sizeof request});
  if (got < 0) return false;  // the program is gone
  int pidfd = -1;
  if (got == 2 + (request.directRead == 1 ? 1 : 0)) {
    const SourceDevice device{request.deviceReadAhead, got == 3 ? fds[2] : -1};
    const pid_t pid = ::fork();
    if (pid == 0) BecomeWorker(socket, fds[0], fds[1], device, options);
    if (pid > 0) pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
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
  PrepareDecoders();
  sandbox::LeaveNetwork();
  if (!sandbox::Enter(sandbox::Stage::kSpawner)) return sandbox::kRefusedCallExit;
  const channel::Hello hello{channel::kProtocolVersion, static_cast<std::int32_t>(::getpid())};
  if (!channel::WriteFrame(socket, channel::MessageType::kHello, Ok, channel::BytesOf(hello))) {
    return 1;
  }
  while (Spawn(socket, options)) {
  }
  return 0;
}

}  // namespace gdiplus::worker
