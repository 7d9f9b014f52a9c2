/*
 * Moves framed messages and descriptors over a connected stream socket. WriteFrame sends its
 * header and parts through WriteAll; ReadFrameHeader and Skip go through ReadAll, which calls
 * WaitReadable before each recv, so one absolute deadline can bound a read made of many pieces.
 * SendDescriptors and ReceiveDescriptors rely on a single transfer instead and take a short one as
 * failure. After a failed read or write, part of a message may already have passed, so the stream
 * may no longer stand at a frame boundary.
 */
#include "platform/gdiplus/channel/wire.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace gdiplus::channel {

bool WaitReadable(int socket, const Deadline* deadline) {
  if (deadline == nullptr) return true;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        *deadline - std::chrono::steady_clock::now());
    // Less than a whole millisecond truncates to 0 and counts as passed, even if data is waiting.
    if (left.count() <= 0) return false;
    pollfd ready{socket, POLLIN, 0};
    // Waits a second at most, which keeps the count within poll's int. A timeout or EINTR goes
    // round and measures again: 2500 ms left becomes waits of about 1000, 1000 and 500.
    const int got = ::poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (got > 0) return true;
    if (got < 0 && errno != EINTR) return false;
  }
}

bool WriteAll(int socket, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    // send may take only a part: if 4 of 10 bytes went, the next round offers the other 6.
    bytes = bytes.subspan(static_cast<std::size_t>(sent));
  }
  return true;
}

bool WriteFrame(int socket, MessageType type, std::int32_t status,
                std::initializer_list<std::span<const std::uint8_t>> parts) {
  // The header leaves first, so the total is needed beforehand: parts of 16 and 5 bytes announce
  // 21. The sends are separate, so frames written by two threads at once could mix.
  std::uint64_t length = 0;
  for (const auto& part : parts) length += part.size();
  const FrameHeader header{static_cast<std::uint32_t>(type), status, length};
  if (!WriteAll(socket, BytesOf(header))) return false;
  for (const auto& part : parts) {
    if (!WriteAll(socket, part)) return false;
  }
  return true;
}

bool ReadAll(int socket, void* buffer, std::size_t length, const Deadline* deadline) {
  auto* at = static_cast<std::uint8_t*>(buffer);
  while (length > 0) {
    if (!WaitReadable(socket, deadline)) return false;
    const ssize_t got = ::recv(socket, at, length, 0);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Zero means the peer closed the stream; bytes read before that stay in the buffer.
    if (got <= 0) return false;
    at += got;
    length -= static_cast<std::size_t>(got);
  }
  return true;
}

bool ReadFrameHeader(int socket, FrameHeader& header, const Deadline* deadline) {
  return ReadAll(socket, &header, sizeof header, deadline);
}

bool Skip(int socket, std::uint64_t length, const Deadline* deadline) {
  std::uint8_t scratch[4096];
  while (length > 0) {
    // 10000 bytes go in pieces of 4096, 4096 and 1808.
    const std::size_t piece =
        static_cast<std::size_t>(std::min<std::uint64_t>(length, sizeof scratch));
    if (!ReadAll(socket, scratch, piece, deadline)) return false;
    length -= piece;
  }
  return true;
}

bool SendDescriptors(int socket, std::span<const int> fds, std::span<const std::uint8_t> payload) {
  // A stream socket passes descriptors only beside at least one byte of data, so an empty payload
  // sends this one.
  std::uint8_t byte = 0;
  iovec vector{payload.empty() ? &byte : const_cast<std::uint8_t*>(payload.data()),
               payload.empty() ? 1 : payload.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)] = {};
  if (fds.size() > 4) return false;
  msghdr message{};
  message.msg_iov = &vector;
  message.msg_iovlen = 1;
  if (!fds.empty()) {
    message.msg_control = control;
    message.msg_controllen = CMSG_SPACE(sizeof(int) * fds.size());
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int) * fds.size());
    std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fds.size());
  }
  for (;;) {
    const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    return sent == static_cast<ssize_t>(vector.iov_len);
  }
}

int ReceiveDescriptors(int socket, std::span<int> fds, const Deadline* deadline,
                       std::span<std::uint8_t> payload) {
  if (!WaitReadable(socket, deadline)) return -1;
  std::uint8_t byte = 0;
  iovec vector{payload.empty() ? &byte : payload.data(), payload.empty() ? 1 : payload.size()};
  // Zeroed, so that after a failed recvmsg the walk below meets a blank header and takes no
  // descriptors from it.
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 8)] = {};
  msghdr message{};
  message.msg_iov = &vector;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t got = 0;
  do {
    got = ::recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
  } while (got < 0 && errno == EINTR);
  int count = 0;
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
       header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    // cmsg_len includes the header; without it, 8 bytes mean two 4-byte descriptors.
    const std::size_t n = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < n; ++i) {
      int fd = -1;
      std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
      if (static_cast<std::size_t>(count) < fds.size()) {
        fds[static_cast<std::size_t>(count++)] = fd;
      } else {
        ::close(fd);
      }
    }
  }
  // A stream may split a message; one this small never is, so a short one is no request.
  if (got != static_cast<ssize_t>(vector.iov_len)) {
    // Received descriptors are already open in this process, so giving up must close them or they
    // leak. The numbers left in fds are then stale.
    for (int i = 0; i < count; ++i) ::close(fds[static_cast<std::size_t>(i)]);
    return -1;
  }
  return count;
}

}  // namespace gdiplus::channel
