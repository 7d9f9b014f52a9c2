#include "platform/gdiplus/remote/spawner_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "platform/gdiplus/channel/messages.h"
#include "platform/gdiplus/channel/wire.h"
#include "platform/gdiplus/file/read_ahead.h"
#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/remote/remote_testing.h"
#include "platform/gdiplus/remote/silence.h"
#include "platform/gdiplus/remote/worker_executable.h"
#include "platform/gdiplus/sanitizers.h"

extern char** environ;

namespace gdiplus::remote {
namespace {

// The descriptor the spawner finds its socket at (entry/decoder_main.cpp).
constexpr int kSpawnerSocket = 3;

std::atomic<testing::ServeInProcess> servedHere{nullptr};

// A thread of this process in place of a worker: it has the channel's other end and its own
// descriptor of the source, and ends when the channel closes (the session joins it).
bool StartInProcess(testing::ServeInProcess serve, int sourceFd, NewWorker& worker) {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
  const int source = ::fcntl(sourceFd, F_DUPFD_CLOEXEC, 0);
  try {
    worker.servedHere = std::thread([serve, source, theirs = ends[1]] { serve(source, theirs); });
  } catch (...) {
    ::close(source);
    ::close(ends[0]);
    ::close(ends[1]);
    return false;
  }
  worker.channel = ends[0];
  worker.pidfd = -1;  // nothing to end but the channel
  return true;
}

class Spawner {
 public:
  bool StartWorker(int sourceFd, NewWorker& worker) {
    const std::lock_guard lock(mutex_);
    // One launched ahead (Launch) is greeted now; one that does not answer is replaced.
    if (socket_ >= 0 && !greeted_ && !Greeted()) Stop();
    // A spawner that died since the last source is started anew, once.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (socket_ < 0 && !Start()) return false;
      switch (Request(sourceFd, worker)) {
        case Answer::kStarted:
          return true;
        case Answer::kRefused:
          return false;
        case Answer::kGone:
          Stop();
      }
    }
    return false;
  }

  // Starts the first spawner there is without waiting for it to answer, so that its start
  // (loading the codecs, preparing librsvg's fonts: tens of milliseconds) overlaps whatever
  // the program does before its first source.
  void Launch() {
    const std::lock_guard lock(mutex_);
    if (socket_ >= 0) return;
    for (const std::string& path : WorkerExecutables()) {
      if (TrustedExecutable(path) && Spawn(path)) return;
    }
  }

  void Stop() {
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    greeted_ = false;
    if (pid_ > 0) {
      // Still our child, not yet waited for, so the id cannot name another process.
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

  std::mutex& mutex() { return mutex_; }

 private:
  enum class Answer { kStarted, kRefused, kGone };

  Answer Request(int sourceFd, NewWorker& worker) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return Answer::kRefused;
    // The worker sees neither /sys nor /proc: what it needs to read a slow medium well is
    // looked up here.
    channel::SpawnRequest request;
    request.deviceReadAhead = DeviceReadAhead(sourceFd);
    const int direct =
        request.deviceReadAhead < static_cast<long long>(ReadAhead::Shape{}.pieceBytes)
            ? OpenDirect(sourceFd)
            : -1;
    request.directRead = direct >= 0 ? 1 : 0;
    const int handed[3] = {sourceFd, ends[1], direct};
    const bool sent = channel::SendDescriptors(
        socket_, std::span<const int>(handed, channel::DescriptorsWith(request)),
        channel::BytesOf(request));
    ::close(ends[1]);
    if (direct >= 0) ::close(direct);
    int pidfd = -1;
    const channel::Deadline deadline = SilenceDeadline();
    const int got = sent ? channel::ReceiveDescriptors(socket_, {&pidfd, 1}, &deadline) : -1;
    if (got != 1) {
      ::close(ends[0]);
      return got == 0 ? Answer::kRefused : Answer::kGone;
    }
    worker.channel = ends[0];
    worker.pidfd = pidfd;
    return Answer::kStarted;
  }

  bool Start() {
    for (const std::string& path : WorkerExecutables()) {
      if (TrustedExecutable(path) && Spawn(path)) {
        if (Greeted()) return true;
        Stop();
      }
    }
    return false;
  }

  // The spawner from `path`, started; it has yet to answer.
  bool Spawn(const std::string& path) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_adddup2(&actions, ends[1], kSpawnerSocket);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The sanitizers report on standard error: a sanitized build's workers keep the program's.
    if (!kSanitizerRuntime) {
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // Whatever the program did with its signals, the spawner starts with the defaults.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char name[] = "velmora-decoder";
    char* argv[] = {name, nullptr};
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(ends[1]);
    if (failed != 0) {
      ::close(ends[0]);
      return false;
    }
    socket_ = ends[0];
    pid_ = pid;
    return true;
  }

  // Whether the spawner started answers with this build's protocol.
  bool Greeted() {
    channel::Hello hello;
    channel::FrameHeader frame;
    const channel::Deadline deadline = SilenceDeadline();
    greeted_ = channel::ReadFrameHeader(socket_, frame, &deadline) &&
               frame.type == static_cast<std::uint32_t>(channel::MessageType::kHello) &&
               frame.length == sizeof hello &&
               channel::ReadAll(socket_, &hello, sizeof hello, &deadline) &&
               hello.protocol == channel::kProtocolVersion;
    return greeted_;
  }

  std::mutex mutex_;
  int socket_ = -1;       // guarded by mutex_
  pid_t pid_ = -1;        // guarded by mutex_
  bool greeted_ = false;  // guarded by mutex_: its Hello has been read
};

Spawner& TheSpawner() {
  static Spawner* spawner = new Spawner;  // never destroyed: workers may outlive main()
  return *spawner;
}

}  // namespace

bool StartWorker(int sourceFd, NewWorker& worker) {
  if (const testing::ServeInProcess serve = servedHere.load()) {
    return StartInProcess(serve, sourceFd, worker);
  }
  return TheSpawner().StartWorker(sourceFd, worker);
}

void testing::ServeInThisProcess(ServeInProcess serve) { servedHere.store(serve); }

void LaunchSpawner() {
  if (servedHere.load() == nullptr) TheSpawner().Launch();
}

void StopSpawner() {
  Spawner& spawner = TheSpawner();
  const std::lock_guard lock(spawner.mutex());
  spawner.Stop();
}

void testing::StopSpawner() { remote::StopSpawner(); }

}  // namespace gdiplus::remote
