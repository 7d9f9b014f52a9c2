// The program's spawner process (worker/spawner.h): started at the first source, from the
// first worker executable that answers with this build's protocol, and kept until the layer
// is shut down. A spawner that died is started anew at the next source.
#pragma once

#include <thread>

namespace gdiplus::remote {

struct NewWorker {
  int channel = -1;        // the program's end of the worker's channel
  int pidfd = -1;          // the worker's process, to end it by; -1 for none
  std::thread servedHere;  // the thread serving in its place (remote_testing.h), to join
};

// Hands `sourceFd` (open, read-only) to a new worker. False when no spawner could be had or
// it could not start a worker; nothing is then open.
bool StartWorker(int sourceFd, NewWorker& worker);

// Starts the spawner now, without waiting for it: the first StartWorker then finds it ready.
void LaunchSpawner();

// Ends the spawner (the workers running go on until their channels close).
void StopSpawner();

}  // namespace gdiplus::remote
