// velmora-decoder: the process that reads dropped files for the program, which starts it with
// its end of a socket as descriptor 3 (worker/spawner.h). Started any other way it finds no
// socket there and ends.
#include "platform/gdiplus/worker/spawner.h"

int main() {
  constexpr int kSpawnerSocket = 3;
  return gdiplus::worker::RunSpawner(kSpawnerSocket, {});
}
