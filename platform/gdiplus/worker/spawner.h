// The worker executable's process: started once by the program, it prepares the decoders'
// libraries, enters the spawner's sandbox and then forks one worker per source it is handed
// (serve_source.h), which narrows the sandbox further before it reads a byte. The first
// worker is forked before librsvg's warm-up, the slow part of the preparing, and passes on a
// source it cannot open. Forking from a
// started process spares each source the libraries' loading (tens of milliseconds) and leaves
// nothing of one source in the memory of the next one's worker.
//
// Its socket carries, from the program, a source's descriptor and the worker's end of a new
// channel (channel/wire.h, SendDescriptors); back, a descriptor of the new worker's process
// (a pidfd, so that the program can end it without naming a process id that may have been
// reused), or none when no worker could be started.
#pragma once

#include "platform/gdiplus/worker/worker_options.h"

namespace gdiplus::worker {

// Serves `socket` until the program closes it; the process's exit status.
int RunSpawner(int socket, const WorkerOptions& options);

}  // namespace gdiplus::worker
