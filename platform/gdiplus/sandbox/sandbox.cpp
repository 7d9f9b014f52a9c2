#include "platform/gdiplus/sandbox/sandbox.h"

#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/sandbox/no_file_system.h"
#include "platform/gdiplus/sandbox/seccomp_filter.h"
#include "platform/gdiplus/sanitizers.h"

namespace gdiplus::sandbox {
namespace {

void Limit(int resource, rlim_t value) {
  const rlimit limit{value, value};
  ::setrlimit(resource, &limit);
}

}  // namespace

void LeaveNetwork() {
  // As root a network namespace alone; otherwise inside a user namespace of its own, where
  // the kernel lets users have one.
  if (::unshare(CLONE_NEWNET) != 0) ::unshare(CLONE_NEWUSER | CLONE_NEWNET);
}

bool Enter(Stage stage) {
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  CloseFileSystem();
  return LoadFilter(stage);
}

void LimitResources(std::uint64_t addressSpaceBytes) {
  if (!kSanitizerRuntime) Limit(RLIMIT_AS, addressSpaceBytes);
  Limit(RLIMIT_CPU, limits::kWorkerCpuSeconds);
  Limit(RLIMIT_CORE, 0);
}

}  // namespace gdiplus::sandbox
