// The channel between the program and a decoder worker: a connected stream socket carrying
// framed messages (a fixed header, then `length` bytes), and the descriptors handed over
// beside them. Both ends treat what they read as untrusted: a frame is only a claim about
// its length, which the reader checks against what it asked for before reading on.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

namespace gdiplus::channel {

// Bumped whenever a message's layout changes: the program only talks to a worker of its own
// build's protocol.
inline constexpr std::uint32_t kProtocolVersion = 2;

enum class MessageType : std::uint32_t {
  kHello = 1,  // worker -> program, first: a Hello payload
  kHeader,     // worker -> program, once: status, then a HeaderPayload and the profile
  kAlive,      // worker -> program while it works on a request: no payload
  kDraw,       // program -> worker: a DrawRequest; the reply's payload is the visible pixels
  kRecord,     // program -> worker: a RecordRequest; the reply: RecordLengths and the blocks
  kToSrgb,     // program -> worker: an ImageSize and the pixels; the reply: the pixels
  kPassedOn,   // worker -> program, in place of the header: a worker forked before every
               // decoder was prepared could not open the source, and another should try
};

struct FrameHeader {
  std::uint32_t type = 0;
  std::int32_t status = 0;  // a Status, in replies
  std::uint64_t length = 0;
};

// A point in time after which a read gives up; the worker's own reads wait without one.
using Deadline = std::chrono::steady_clock::time_point;

// Writes all of `bytes`; false when the peer is gone or the socket fails. Never raises
// SIGPIPE.
bool WriteAll(int socket, std::span<const std::uint8_t> bytes);
// One message whose payload is `parts`, one after another.
bool WriteFrame(int socket, MessageType type, std::int32_t status,
                std::initializer_list<std::span<const std::uint8_t>> parts);

// Waits until `socket` can be read (data, or the peer gone), or the deadline passes. Without a
// deadline it says yes at once: a read then blocks.
bool WaitReadable(int socket, const Deadline* deadline);

// Reads exactly `length` bytes; false at the end of the stream, on an error, or when the
// deadline (if given) passes first.
bool ReadAll(int socket, void* buffer, std::size_t length, const Deadline* deadline);
bool ReadFrameHeader(int socket, FrameHeader& header, const Deadline* deadline);
// Reads and drops `length` bytes.
bool Skip(int socket, std::uint64_t length, const Deadline* deadline);

// Descriptors beside a message of `payload` (one byte when it is empty), as SCM_RIGHTS.
// ReceiveDescriptors gives how many came (at most `fds.size()`, each close-on-exec; any beyond
// are closed), -1 on failure, at the end of the stream or when the message was not exactly
// as long as `payload`, which it fills.
bool SendDescriptors(int socket, std::span<const int> fds,
                     std::span<const std::uint8_t> payload = {});
int ReceiveDescriptors(int socket, std::span<int> fds, const Deadline* deadline,
                       std::span<std::uint8_t> payload = {});

// The bytes of a message struct (messages.h), as written.
template <typename T>
std::span<const std::uint8_t> BytesOf(const T& value) {
  return {reinterpret_cast<const std::uint8_t*>(&value), sizeof value};
}

}  // namespace gdiplus::channel
