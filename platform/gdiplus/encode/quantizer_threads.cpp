#include "platform/gdiplus/encode/quantizer_threads.h"

#include <dlfcn.h>

namespace gdiplus {
namespace {

// The runtime libimagequant was linked with, looked up rather than linked: only the copy the
// quantiser itself uses counts, and without it (a build without OpenMP) there is nothing to do.
struct OpenMp {
  void (*setNumThreads)(int) = nullptr;
  int (*getMaxThreads)() = nullptr;
};

const OpenMp& Runtime() {
  static const OpenMp runtime = [] {
    OpenMp found;
    void* library = ::dlopen("libgomp.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (library == nullptr) return found;
    const auto set = reinterpret_cast<void (*)(int)>(::dlsym(library, "omp_set_num_threads"));
    const auto get = reinterpret_cast<int (*)()>(::dlsym(library, "omp_get_max_threads"));
    if (set != nullptr && get != nullptr) found = {set, get};
    ::dlclose(library);  // NOLOAD took a reference; the library stays loaded
    return found;
  }();
  return runtime;
}

}  // namespace

OneQuantizerThread::OneQuantizerThread() {
  const OpenMp& runtime = Runtime();
  if (runtime.setNumThreads == nullptr) return;
  previous_ = runtime.getMaxThreads();
  runtime.setNumThreads(1);
}

OneQuantizerThread::~OneQuantizerThread() {
  if (previous_ > 0) Runtime().setNumThreads(previous_);
}

}  // namespace gdiplus
