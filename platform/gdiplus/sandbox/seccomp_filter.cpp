#include "platform/gdiplus/sandbox/seccomp_filter.h"

#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/gdiplus/sanitizers.h"

namespace gdiplus::sandbox {
namespace {

// Computing on what is held: the descriptors' data, memory, threads and their futexes,
// clocks, the process's own identity and limits.
constexpr int kAllowed[] = {
    SCMP_SYS(read),
    SCMP_SYS(readv),
    SCMP_SYS(pread64),
    SCMP_SYS(preadv),
    SCMP_SYS(preadv2),
    SCMP_SYS(write),
    SCMP_SYS(writev),
    SCMP_SYS(sendto),
    SCMP_SYS(recvfrom),
    SCMP_SYS(sendmsg),
    SCMP_SYS(recvmsg),
    SCMP_SYS(getpeername),  // of what it holds: GLib asks whether standard error is the journal
    SCMP_SYS(getsockname),
    SCMP_SYS(lseek),
    SCMP_SYS(fstat),
    SCMP_SYS(fadvise64),
    SCMP_SYS(close),
    SCMP_SYS(fcntl),
    SCMP_SYS(dup),
    SCMP_SYS(poll),
    SCMP_SYS(ppoll),
    // memory
    SCMP_SYS(mmap),
    SCMP_SYS(munmap),
    SCMP_SYS(mremap),
    SCMP_SYS(mprotect),
    SCMP_SYS(madvise),
    SCMP_SYS(brk),
    SCMP_SYS(mincore),
    SCMP_SYS(membarrier),
    // threads
    SCMP_SYS(futex),
    SCMP_SYS(set_robust_list),
    SCMP_SYS(get_robust_list),
    SCMP_SYS(rseq),
    SCMP_SYS(set_tid_address),
    SCMP_SYS(sched_yield),
    SCMP_SYS(sched_getaffinity),
    SCMP_SYS(sched_getparam),
    SCMP_SYS(sched_getscheduler),
    // clocks
    SCMP_SYS(clock_gettime),
    SCMP_SYS(clock_getres),
    SCMP_SYS(clock_nanosleep),
    SCMP_SYS(nanosleep),
    SCMP_SYS(gettimeofday),
    SCMP_SYS(time),
    // identity, limits, the machine's size
    SCMP_SYS(getpid),
    SCMP_SYS(gettid),
    SCMP_SYS(getppid),
    SCMP_SYS(getuid),
    SCMP_SYS(geteuid),
    SCMP_SYS(getgid),
    SCMP_SYS(getegid),
    SCMP_SYS(getresuid),
    SCMP_SYS(getresgid),
    SCMP_SYS(getrusage),
    SCMP_SYS(sysinfo),
    SCMP_SYS(uname),
    SCMP_SYS(getrlimit),
    SCMP_SYS(getrandom),
    // signals to itself and the end
    SCMP_SYS(rt_sigprocmask),
    SCMP_SYS(rt_sigaction),
    SCMP_SYS(rt_sigreturn),
    SCMP_SYS(sigaltstack),
    SCMP_SYS(exit),
    SCMP_SYS(exit_group),
};

// Reaching outside: each fails with an error a library can take as "not here" (a probe of a
// configuration file, of /proc or /sys), and none does anything.
constexpr int kNoAccess[] = {
    SCMP_SYS(open),         SCMP_SYS(openat),   SCMP_SYS(openat2),    SCMP_SYS(creat),
    SCMP_SYS(stat),         SCMP_SYS(lstat),    SCMP_SYS(access),     SCMP_SYS(faccessat),
    SCMP_SYS(faccessat2),   SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(mkdir),
    SCMP_SYS(mkdirat),      SCMP_SYS(rmdir),    SCMP_SYS(unlink),     SCMP_SYS(unlinkat),
    SCMP_SYS(rename),       SCMP_SYS(renameat), SCMP_SYS(renameat2),  SCMP_SYS(link),
    SCMP_SYS(linkat),       SCMP_SYS(symlink),  SCMP_SYS(symlinkat),  SCMP_SYS(chmod),
    SCMP_SYS(fchmodat),     SCMP_SYS(chown),    SCMP_SYS(fchownat),   SCMP_SYS(lchown),
    SCMP_SYS(truncate),     SCMP_SYS(execve),   SCMP_SYS(execveat),   SCMP_SYS(socket),
    SCMP_SYS(memfd_create),
};
constexpr int kNotPermitted[] = {
    SCMP_SYS(ptrace),
    SCMP_SYS(process_vm_readv),
    SCMP_SYS(process_vm_writev),
    SCMP_SYS(sched_setaffinity),
};

// The spawner forks a worker per source and reaps it; the worker then narrows what it inherited
// (its own filter and ruleset, lower limits) before it reads anything.
constexpr int kSpawning[] = {SCMP_SYS(wait4),
                             SCMP_SYS(waitid),
                             SCMP_SYS(pidfd_open),
                             SCMP_SYS(seccomp),
                             SCMP_SYS(setrlimit),
                             SCMP_SYS(landlock_create_ruleset),
                             SCMP_SYS(landlock_restrict_self)};

// Says which call was refused, on the descriptor the worker was given for errors (nowhere
// unless a developer kept it), and ends the process: the filter traps rather than kills so
// that the call is named.
void OnRefusedCall(int, siginfo_t* info, void*) {
  char text[] = "velmora-decoder: refused system call 0000\n";
  int number = info->si_syscall;
  for (int at = 40; at >= 37; --at, number /= 10) text[at] = static_cast<char>('0' + number % 10);
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, sizeof text - 1);
  ::_exit(kRefusedCallExit);
}

class Filter {
 public:
  Filter() : context_(seccomp_init(SCMP_ACT_TRAP)) {}
  ~Filter() {
    if (context_ != nullptr) seccomp_release(context_);
  }
  Filter(const Filter&) = delete;
  Filter& operator=(const Filter&) = delete;

  bool ok() const { return context_ != nullptr && ok_; }
  scmp_filter_ctx context() const { return context_; }

  void Add(std::uint32_t action, int call) {
    if (ok() && seccomp_rule_add(context_, action, call, 0) != 0) ok_ = false;
  }
  void Add(std::uint32_t action, int call, scmp_arg_cmp condition) {
    if (ok() && seccomp_rule_add(context_, action, call, 1, condition) != 0) ok_ = false;
  }
  template <std::size_t N>
  void AddAll(std::uint32_t action, const int (&calls)[N]) {
    for (const int call : calls) Add(action, call);
  }

 private:
  scmp_filter_ctx context_;
  bool ok_ = true;
};

}  // namespace

bool LoadFilter(Stage stage) {
  struct sigaction trap {};
  trap.sa_sigaction = OnRefusedCall;
  trap.sa_flags = SA_SIGINFO;
  sigemptyset(&trap.sa_mask);
  if (::sigaction(SIGSYS, &trap, nullptr) != 0) return false;

  Filter filter;
  const auto self = static_cast<scmp_datum_t>(::getpid());
  filter.AddAll(SCMP_ACT_ALLOW, kAllowed);
  filter.AddAll(SCMP_ACT_ERRNO(EACCES), kNoAccess);
  filter.AddAll(SCMP_ACT_ERRNO(EPERM), kNotPermitted);
  // fstat is fstatat on an empty path (glibc), which must not look up paths otherwise.
  filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(newfstatat),
             SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
  filter.Add(SCMP_ACT_ERRNO(EACCES), SCMP_SYS(newfstatat),
             SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, 0));
  filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(statx),
             SCMP_A2(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
  filter.Add(SCMP_ACT_ERRNO(EACCES), SCMP_SYS(statx),
             SCMP_A2(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, 0));
  // A thread's name is all a library sets of itself; a terminal is never there.
  filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(prctl), SCMP_A0(SCMP_CMP_EQ, PR_SET_NAME));
  filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(prctl), SCMP_A0(SCMP_CMP_EQ, PR_GET_NAME));
  filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(prctl), SCMP_A0(SCMP_CMP_EQ, PR_SET_VMA));
  filter.Add(SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl));
  // Threads, never processes; clone3's flags cannot be seen by a filter, so glibc is told it
  // is not there and falls back to clone.
  filter.Add(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
  if (stage == Stage::kSpawner) {
    filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(clone));
    filter.AddAll(SCMP_ACT_ALLOW, kSpawning);
    filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(prctl), SCMP_A0(SCMP_CMP_EQ, PR_SET_PDEATHSIG));
    filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(prctl), SCMP_A0(SCMP_CMP_EQ, PR_SET_NO_NEW_PRIVS));
    filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(prlimit64));
    // A connected pair of local sockets, to hand a worker its source: no address, no network.
    filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(socketpair), SCMP_A0(SCMP_CMP_EQ, AF_UNIX));
  } else {
    filter.Add(SCMP_ACT_ERRNO(EACCES), SCMP_SYS(socketpair));
    // Limits are read, never changed (prlimit64 with no new limit).
    filter.Add(SCMP_ACT_ERRNO(EPERM), SCMP_SYS(setrlimit));
    filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(prlimit64), SCMP_A2(SCMP_CMP_EQ, 0));
    filter.Add(SCMP_ACT_ERRNO(EPERM), SCMP_SYS(prlimit64), SCMP_A2(SCMP_CMP_NE, 0));
    filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(clone),
               SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    filter.Add(SCMP_ACT_ERRNO(EPERM), SCMP_SYS(clone),
               SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0));
  }
  // Signals to itself (raise, abort, a thread's cancellation), to no one else.
  filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, self));
  filter.Add(SCMP_ACT_ERRNO(EPERM), SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_NE, self));
  filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(kill), SCMP_A0(SCMP_CMP_EQ, self));
  filter.Add(SCMP_ACT_ERRNO(EPERM), SCMP_SYS(kill), SCMP_A0(SCMP_CMP_NE, self));
  filter.Add(SCMP_ACT_ERRNO(EPERM), SCMP_SYS(tkill));
  filter.Add(SCMP_ACT_ERRNO(EPERM), SCMP_SYS(pidfd_send_signal));
  if (kSanitizerRuntime) {
    // The sanitizers' runtimes test whether memory can be read by writing it into a pipe.
    filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(pipe2));
    filter.Add(SCMP_ACT_ALLOW, SCMP_SYS(pipe));
  }
  if (!filter.ok()) return false;
  if (seccomp_attr_set(filter.context(), SCMP_FLTATR_CTL_TSYNC, 1) != 0) return false;
  return seccomp_load(filter.context()) == 0;
}

}  // namespace gdiplus::sandbox
