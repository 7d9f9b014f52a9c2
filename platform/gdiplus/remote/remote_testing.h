// What tests may change about the program's side of the decoder workers.
#pragma once

#include <chrono>
#include <string>

namespace gdiplus::remote::testing {

// The worker executable to start from now on (a test's own, with a hostile decoder); empty
// for the usual search. A spawner already running goes on until StopSpawner.
void UseWorkerExecutable(const std::string& path);

// Ends the spawner, so that the next load starts one anew (with the executable above).
void StopSpawner();

// Serves each source on a thread of this process instead of in a worker process, through the
// same channel: for fuzz targets, whose coverage and sanitizers must see the decoders. `serve`
// is worker::ServeSource with the default options (it takes both descriptors); null for
// worker processes again.
using ServeInProcess = void (*)(int source, int channel);
void ServeInThisProcess(ServeInProcess serve);

// How long a silent worker is waited for; zero for the layer's own limit.
void SetSilenceLimit(std::chrono::milliseconds limit);

// The process id of the worker that read the last source opened, as it reported it; 0 before.
int LastWorkerPid();

}  // namespace gdiplus::remote::testing
