// BMP has no codec library: the floor is getting its bytes in, read() by read() into one
// reused buffer, so no page of the file is touched twice.
#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "floor.h"

namespace floor_bench {
namespace {

constexpr std::size_t kReadBytes = 1 << 20;

}  // namespace

FloorResult FileReadFloor(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<char> buffer(kReadBytes);
  std::uint64_t total = 0;
  ssize_t got = 0;
  while ((got = read(fd, buffer.data(), buffer.size())) > 0)
    total += static_cast<std::uint64_t>(got);
  close(fd);
  return {got == 0, "read() of " + std::to_string(total) + " bytes"};
}

}  // namespace floor_bench
