// One source's worker, in the forked process: it opens the source, answers with its header
// and then with each request the program makes (draw, the record for a copy, a conversion to
// sRGB) until the program closes the channel.
#pragma once

#include "platform/gdiplus/worker/worker_options.h"

namespace gdiplus::worker {

// Serves `channel` for the source read through `source`; both descriptors are closed on return.
void ServeSource(int source, int channel, const WorkerOptions& options);

}  // namespace gdiplus::worker
