#include "platform/gdiplus/file/read_ahead.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace gdiplus {
namespace {

// A decoder that keeps jumping (pieces moved more often than this) reads for itself again,
// as it would without reading ahead.
constexpr unsigned kMovesBeforeGivingUp = 4;

constexpr std::uint64_t AlignDown(std::uint64_t value) {
  return value & ~std::uint64_t{ReadAhead::kAlignment - 1};
}
constexpr std::uint64_t AlignUp(std::uint64_t value) {
  return AlignDown(value + ReadAhead::kAlignment - 1);
}

// Ordinary reads of [offset, offset + length) into `data`; the count read.
std::size_t ReadAll(int fd, std::uint64_t offset, std::uint8_t* data, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(fd, data + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return done;
}

// How many bytes from `offset` (page-aligned) on are in the page cache without a gap, up to
// `length`; -1 when the cache cannot be asked. Asking reads nothing.
long long CachedPrefix(int fd, std::uint64_t offset, std::size_t length) {
  const long page = ::sysconf(_SC_PAGESIZE);
  if (page <= 0 || offset % static_cast<std::uint64_t>(page) != 0) return -1;
  void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, static_cast<off_t>(offset));
  if (map == MAP_FAILED) return -1;
  const std::size_t pages = (length + static_cast<std::size_t>(page) - 1) / page;
  std::string resident(pages, '\0');
  long long cached = -1;
  if (::mincore(map, length, reinterpret_cast<unsigned char*>(resident.data())) == 0) {
    std::size_t first = 0;
    while (first < pages && (resident[first] & 1) != 0) ++first;
    cached = static_cast<long long>(std::min(length, first * static_cast<std::size_t>(page)));
  }
  ::munmap(map, length);
  return cached;
}

std::atomic<long long> givenDeviceReadAhead{-1};
std::atomic<int> givenDirectFd{-1};

}  // namespace

void UseSourceDevice(SourceDevice device) {
  givenDeviceReadAhead.store(device.readAheadBytes);
  givenDirectFd.store(device.directFd);
}

// As set in the device's queue, never changed here.
long long DeviceReadAhead(int fd) {
  if (const long long given = givenDeviceReadAhead.load(); given >= 0) return given;
  struct stat st {};
  if (::fstat(fd, &st) != 0) return -1;
  const std::string device =
      std::to_string(major(st.st_dev)) + ":" + std::to_string(minor(st.st_dev));
  // A whole disk, a loop or mapped device; a partition (its disk's queue); a network or FUSE
  // file system, which has a queue of its own but no block device.
  for (const std::string& path : {"/sys/dev/block/" + device + "/queue/read_ahead_kb",
                                  "/sys/dev/block/" + device + "/../queue/read_ahead_kb",
                                  "/sys/class/bdi/" + device + "/read_ahead_kb"}) {
    const int setting = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (setting < 0) continue;
    char text[32] = {};
    const ssize_t got = ::read(setting, text, sizeof text - 1);
    ::close(setting);
    char* end = nullptr;
    const long long kib = got > 0 ? std::strtoll(text, &end, 10) : -1;
    if (got > 0 && end != text && kib >= 0) return kib * 1024;
  }
  return -1;
}

int OpenDirect(int fd) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int direct = ::open(self.c_str(), O_RDONLY | O_DIRECT | O_CLOEXEC | O_NOCTTY);
  struct stat opened {};
  struct stat source {};
  if (direct >= 0 && (::fstat(direct, &opened) != 0 || ::fstat(fd, &source) != 0 ||
                      opened.st_dev != source.st_dev || opened.st_ino != source.st_ino)) {
    ::close(direct);
    direct = -1;
  }
  return direct;
}

namespace read_ahead_testing {
void SetDeviceReadAhead(long long bytes) { givenDeviceReadAhead.store(bytes); }
}  // namespace read_ahead_testing

bool ReadAhead::Worthwhile(int fd, std::uint64_t size, std::uint64_t from) {
  if (fd < 0 || from >= size) return false;
  if (DeviceReadAhead(fd) >= static_cast<long long>(Shape{}.pieceBytes)) return false;
  const std::uint64_t start = AlignDown(from);
  if (size - start > SIZE_MAX) return true;
  const std::size_t length = static_cast<std::size_t>(size - start);
  return CachedPrefix(fd, start, length) != static_cast<long long>(length);
}

void ReadAhead::AlignedFree::operator()(std::uint8_t* memory) const { std::free(memory); }

ReadAhead::ReadAhead(int fd, std::uint64_t size, std::uint64_t from, Shape shape)
    : fd_(fd), size_(size), shape_(shape), next_(AlignDown(from)) {}

std::unique_ptr<ReadAhead> ReadAhead::Start(int fd, std::uint64_t size, std::uint64_t from,
                                            Shape shape) {
  if (fd < 0 || from >= size || shape.pieces == 0 || shape.pieceBytes == 0 ||
      shape.pieceBytes % kAlignment != 0) {
    return nullptr;
  }
  std::unique_ptr<ReadAhead> ahead(new (std::nothrow) ReadAhead(fd, size, from, shape));
  if (!ahead) return nullptr;
  // No piece is larger than the file, and a small file needs fewer of them.
  const std::uint64_t bytes = std::min<std::uint64_t>(shape.pieceBytes, AlignUp(size));
  const std::uint64_t needed = (AlignUp(size - AlignDown(from)) + bytes - 1) / bytes;
  const unsigned count = static_cast<unsigned>(std::min<std::uint64_t>(shape.pieces, needed));
  try {
    for (unsigned i = 0; i < count; ++i) {
      auto* memory = static_cast<std::uint8_t*>(std::aligned_alloc(kAlignment, bytes));
      if (memory == nullptr) return nullptr;
      ahead->memory_.emplace_back(memory);
      ahead->free_.push_back(memory);
    }
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ReadAhead* const raw = ahead.get();
  if (!ahead->thread_.Start([raw] { return raw->Run(); })) return nullptr;
  return ahead;
}

ReadAhead::~ReadAhead() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.Join();
  if (directFd_ >= 0) ::close(directFd_);
}

ReadAhead::Counts ReadAhead::counts() const {
  const std::lock_guard lock(mutex_);
  return counts_;
}

Status ReadAhead::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || (!givenUp_ && next_ < size_ && !free_.empty()); });
    if (stop_) return Ok;
    std::uint8_t* const data = free_.back();
    free_.pop_back();
    const std::uint64_t offset = next_;
    const unsigned generation = generation_;
    lock.unlock();
    const std::size_t bytes = ReadPiece(offset, data);
    lock.lock();
    if (generation != generation_) {
      free_.push_back(data);  // the pieces moved while this one was read
    } else if (bytes == 0) {
      free_.push_back(data);  // a read error: the decoder's own read will meet it
      givenUp_ = true;
    } else {
      held_.push_back({data, offset, bytes});
      next_ = offset + bytes;
    }
    changed_.notify_all();
  }
}

std::size_t ReadAhead::ReadPiece(std::uint64_t offset, std::uint8_t* data) {
  const std::size_t want =
      static_cast<std::size_t>(std::min<std::uint64_t>(shape_.pieceBytes, size_ - offset));
  const long long cached = offset % kAlignment == 0 ? CachedPrefix(fd_, offset, want) : -1;
  std::size_t got = 0;
  if (cached > 0) got = ReadAll(fd_, offset, data, static_cast<std::size_t>(cached));
  // Known not to be cached: straight from the device, in as few requests as it takes.
  std::size_t direct = 0;
  if (cached >= 0 && got < want) {
    direct = ReadDirect(offset, data, got, want);
  }
  const bool wentDirect = direct > got;
  if (wentDirect) got = direct;
  const bool wentOrdinary = got < want;
  if (wentOrdinary) got += ReadAll(fd_, offset + got, data + got, want - got);
  const std::lock_guard lock(mutex_);
  if (wentDirect) {
    ++counts_.direct;
  } else if (wentOrdinary) {
    ++counts_.buffered;
  } else {
    ++counts_.cached;
  }
  return got;
}

// The rest of a piece from `got` (a prefix read from the cache) on; the bytes of the piece
// then held, `got` when direct reads cannot be had.
std::size_t ReadAhead::ReadDirect(std::uint64_t offset, std::uint8_t* data, std::size_t got,
                                  std::size_t want) {
  if (directFd_ == -1) {
    const int given = givenDirectFd.load();
    directFd_ = given >= 0 ? ::fcntl(given, F_DUPFD_CLOEXEC, 0) : OpenDirect(fd_);
    if (directFd_ < 0) directFd_ = -2;
  }
  if (directFd_ < 0) return got;
  // Offsets, lengths and memory on the alignment; the piece's buffer has room for the length
  // rounded up, since pieces are a multiple of it and none is larger than the file.
  std::size_t at = static_cast<std::size_t>(AlignDown(got));
  const std::size_t end = static_cast<std::size_t>(AlignUp(want));
  while (at < end) {
    const ssize_t n = ::pread(directFd_, data + at, end - at, static_cast<off_t>(offset + at));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The file system takes no direct reads after all: ordinary reads from now on.
      ::close(directFd_);
      directFd_ = -2;
      return got;
    }
    if (n == 0) break;
    at += static_cast<std::size_t>(n);
    if (at % kAlignment != 0) break;  // the end of the file
  }
  return std::max(got, std::min(at, want));
}

void ReadAhead::MoveTo(std::uint64_t offset) {
  if (++counts_.moves > kMovesBeforeGivingUp) givenUp_ = true;
  for (const Piece& piece : held_) free_.push_back(piece.data);
  held_.clear();
  next_ = AlignDown(offset);
  ++generation_;
  changed_.notify_all();
}

std::size_t ReadAhead::Read(std::uint64_t offset, void* buffer, std::size_t length) {
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t copied = 0;
  std::unique_lock lock(mutex_);
  while (copied < length && !givenUp_) {
    const std::uint64_t at = offset + copied;
    if (at >= size_) break;
    // Pieces wholly behind the read are done with: their buffers go back to the reader.
    bool released = false;
    while (!held_.empty() && held_.front().offset <= at &&
           at >= held_.front().offset + held_.front().bytes) {
      free_.push_back(held_.front().data);
      held_.erase(held_.begin());
      released = true;
    }
    if (released) changed_.notify_all();
    if (!held_.empty() && at >= held_.front().offset) {
      const Piece& piece = held_.front();  // it holds `at`: the ones before were released
      const std::size_t n = static_cast<std::size_t>(
          std::min<std::uint64_t>(length - copied, piece.offset + piece.bytes - at));
      std::memcpy(out + copied, piece.data + (at - piece.offset), n);
      copied += n;
      continue;
    }
    const bool comingNext = held_.empty() && at >= next_ && at - next_ < shape_.pieceBytes;
    if (!comingNext) {
      MoveTo(at);
      if (givenUp_) break;
    }
    changed_.wait(lock);
  }
  return copied;
}

}  // namespace gdiplus
