// How a worker executable sets up the workers it forks: the program's own takes the defaults;
// a test's may add a decoder of its own and a smaller memory limit.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdiplus/decode/decoder.h"
#include "platform/gdiplus/file/source_file.h"
#include "platform/gdiplus/limits.h"

namespace gdiplus::worker {

// Tried before the layer's own decoders: Ok with a decoder, UnknownImageFormat to let them
// try, any other status to fail the source.
using ExtraOpener = Status (*)(SourceFile& file, std::unique_ptr<Decoder>& decoder);

struct WorkerOptions {
  ExtraOpener extraOpener = nullptr;
  std::uint64_t addressSpaceBytes = limits::kWorkerAddressSpaceBytes;
  // Set by the spawner for a worker it forked before every decoder's library was prepared:
  // such a worker answers a source it cannot open with kPassedOn, not with the failure.
  bool passesOnFailures = false;
};

}  // namespace gdiplus::worker
