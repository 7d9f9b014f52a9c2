// Where an encoder's bytes go. Encoders see only this, so they never touch a file descriptor
// and cannot leave a half-written output behind: the saver owns the file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gdiplus {

class ByteSink {
 public:
  // False once any write has failed; a failure is sticky, so an encoder may check only at
  // the end, but checking early saves encoding work that would be thrown away.
  virtual bool Write(const void* data, std::size_t size) = 0;
  // Moves the write position (TIFF patches its header after the strips are known).
  virtual bool Seek(std::uint64_t offset) = 0;
  virtual std::uint64_t Position() const = 0;
  // One past the furthest byte written.
  virtual std::uint64_t Size() const = 0;
  virtual bool Failed() const = 0;

 protected:
  ~ByteSink() = default;
};

}  // namespace gdiplus
