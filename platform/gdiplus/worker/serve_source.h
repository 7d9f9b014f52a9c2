// One source's worker, in the forked process: it opens the source, answers with its header
// and then with each request the program makes (draw, the record for a copy, a conversion to
// sRGB) until the program closes the channel.
#pragma once

#include "platform/gdiplus/worker/reply_channel.h"
#include "platform/gdiplus/worker/worker_options.h"

namespace gdiplus::worker {

// Serves `channel` for the source read through `source`; both descriptors are closed on return.
void ServeSource(int source, int channel, const WorkerOptions& options);
// The same through replies already attached to the channel (which the caller closes).
void ServeSource(int source, ReplyChannel& replies, const WorkerOptions& options);

}  // namespace gdiplus::worker
