// A file read in large pieces ahead of the one thread that reads it in order, on a thread of
// its own, so that a slow medium's reads overlap the decoding. Such a medium (a card reader,
// a share) answers a fixed number of requests a second, and the kernel's read-ahead goes out
// in requests of its window (128 KiB on a card reader, two requests when the device takes at
// most 120 KiB at once), whatever size is asked for. So a piece not yet in the page cache is
// read directly (O_DIRECT), which goes out in as few requests as the device takes; a piece
// already cached is copied from the cache and never goes to the device. Where direct reads
// cannot be had (no /proc, a file system without them), pieces are read the ordinary way.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdiplus/threads/thread.h"

namespace gdiplus {

class ReadAhead {
 public:
  // Pieces of 1 MiB: of the order of the 2 MiB device read-ahead that shows what counts on a
  // card reader (few, large requests), yet small enough that decoding starts soon after a
  // file is opened; on the emulated card reader of bench/slow_medium.sh 2 MiB pieces did no
  // better. Four of them: one being decoded, one being read, two to spare, so the reader
  // seldom waits for the decoder. So at most 4 MiB are held, whatever the file's size.
  struct Shape {
    std::size_t pieceBytes = std::size_t{1} << 20;  // a multiple of kAlignment
    unsigned pieces = 4;
  };
  static constexpr std::size_t kAlignment = 4096;  // direct reads: offsets, lengths, memory

  // False when the kernel reads the file's device ahead in windows of a piece or more (a
  // local disk may read 8 MiB ahead, pipelined, which direct reads one piece at a time would
  // only slow down), or when everything from `from` up to `size` is in the page cache already
  // (reading ahead would only copy it once more), or the file is empty there.
  static bool Worthwhile(int fd, std::uint64_t size, std::uint64_t from);

  // Starts reading `fd` (which must stay open while this lives) from `from` up to `size`.
  // Null when the thread or the memory could not be had: the caller then reads for itself.
  static std::unique_ptr<ReadAhead> Start(int fd, std::uint64_t size, std::uint64_t from,
                                          Shape shape);
  static std::unique_ptr<ReadAhead> Start(int fd, std::uint64_t size, std::uint64_t from) {
    return Start(fd, size, from, Shape{});
  }
  ~ReadAhead();  // stops the reading and waits for the thread
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Copies what the pieces hold of [offset, offset + length), from `offset` on, waiting for a
  // piece still being read; gives the count copied. Short or none when the range runs past
  // what is held (the caller reads the rest itself): then the pieces move to the range's end
  // when it lies ahead (a decoder that skips) and also when it lies behind, until the reads
  // have jumped so often that reading ahead is given up.
  std::size_t Read(std::uint64_t offset, void* buffer, std::size_t length);

  // For tests: the pieces that came from the page cache, from direct reads and from ordinary
  // reads, and the times the pieces moved.
  struct Counts {
    unsigned cached = 0;
    unsigned direct = 0;
    unsigned buffered = 0;
    unsigned moves = 0;
  };
  Counts counts() const;

 private:
  struct Piece {
    std::uint8_t* data = nullptr;
    std::uint64_t offset = 0;
    std::size_t bytes = 0;
  };
  struct AlignedFree {
    void operator()(std::uint8_t* memory) const;
  };

  ReadAhead(int fd, std::uint64_t size, std::uint64_t from, Shape shape);
  Status Run();
  // One piece at `offset` into `data`: the bytes read (fewer only at the end of the file or
  // on a read error).
  std::size_t ReadPiece(std::uint64_t offset, std::uint8_t* data);
  std::size_t ReadDirect(std::uint64_t offset, std::uint8_t* data, std::size_t got,
                         std::size_t want);
  void MoveTo(std::uint64_t offset);  // with mutex_ held

  const int fd_;
  const std::uint64_t size_;
  const Shape shape_;
  int directFd_ = -1;  // opened on the first piece that is not cached; -2: none to be had
  std::vector<std::unique_ptr<std::uint8_t, AlignedFree>> memory_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::uint8_t*> free_;  // buffers not holding a piece
  std::vector<Piece> held_;          // in file order, each piece right after the one before
  std::uint64_t next_ = 0;           // where the reader goes on
  unsigned generation_ = 0;          // counts the moves; a piece read before one is dropped
  bool stop_ = false;
  bool givenUp_ = false;
  Counts counts_;
  threads::Thread thread_;  // last: joined first
};

// What the process that opened a source tells a worker that reads it and cannot look the
// file's device up itself (no /sys, no /proc in its sandbox): the device's read-ahead, as
// DeviceReadAhead gives it, and a descriptor of the same file for direct reads (OpenDirect),
// -1 for none. Holds for the whole process: a worker reads one source.
struct SourceDevice {
  long long readAheadBytes = -1;
  int directFd = -1;
};
void UseSourceDevice(SourceDevice device);

// The read-ahead the kernel keeps for the device holding `fd`'s file, in bytes; -1 when it
// cannot be told.
long long DeviceReadAhead(int fd);
// A second open file of `fd`'s file (not of its name, which may by now be another's) for
// direct reads; -1 when none can be had.
int OpenDirect(int fd);

namespace read_ahead_testing {
// Stands in for the read-ahead the kernel has set for every device (bytes); -1 asks it again.
void SetDeviceReadAhead(long long bytes);
}  // namespace read_ahead_testing

}  // namespace gdiplus
