// Placeholder until the window layer's entry lands.
#include <cstdio>
int main() {
  std::fputs("velmora: the window is not built yet\n", stderr);
  return 2;
}
