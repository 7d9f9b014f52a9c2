// velmora-decoder-hostile: the worker executable with the tests' hostile decoder tried first
// and a memory limit a test can reach quickly. Built with the tests only, never installed.
#include "platform/gdiplus/worker/spawner.h"
#include "tests/hostile_worker/hostile_decoder.h"

int main() {
  constexpr int kSpawnerSocket = 3;
  gdiplus::worker::WorkerOptions options;
  options.extraOpener = hostile::OpenHostileDecoder;
  options.addressSpaceBytes = std::uint64_t{1} << 30;
  return gdiplus::worker::RunSpawner(kSpawnerSocket, options);
}
