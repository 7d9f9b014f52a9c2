/*
 * Holds this side of the conversation with one source's worker. Open starts the worker and reads
 * its hello, then its header; after that each request sends one frame and reads one reply. mutex_
 * is held for the whole exchange, because all replies arrive on the same channel. A late,
 * malformed or unexpected reply ends in Break(), since what follows on the channel can no longer
 * be matched to a request. A well-formed failure without a payload is returned as it is and leaves
 * the session usable.
 */
#include "platform/gdiplus/remote/decoder_session.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "platform/gdiplus/channel/messages.h"
#include "platform/gdiplus/channel/wire.h"
#include "platform/gdiplus/limits.h"
#include "platform/gdiplus/remote/remote_testing.h"
#include "platform/gdiplus/remote/silence.h"
#include "platform/gdiplus/remote/spawner_process.h"

namespace gdiplus::remote {
namespace {

using channel::MessageType;

// A filtered record only loses fields, but the sizes it is given may make a block a little
// longer than the source's; twice the source's limit is past any true answer.
constexpr std::uint64_t kMaxRecordBlockBytes = 2ull * limits::kMaxMetadataBlockBytes;

// Atomic because sessions opened on different threads each hold only their own mutex_.
std::atomic<int> lastWorkerPid{0};

// A decoder fails with one of the layer's statuses, and never with the library's own state.
bool KnownStatus(std::int32_t status) { return status >= Ok && status <= UnknownImageFormat; }

// Infinity passes the comparison, so it needs isfinite.
bool UsableDpi(float dpi) { return std::isfinite(dpi) && dpi > 0; }

// The pixel count is taken in 64 bits: in 32, 65536 x 65536 would come out as 0 and pass. Bounding
// iccBytes here is what lets ReadHeader size a buffer by it.
bool HeaderFits(const channel::HeaderPayload& h) {
  return h.width >= 1 && h.height >= 1 && h.width <= limits::kMaxSourceSide &&
         h.height <= limits::kMaxSourceSide &&
         std::uint64_t{h.width} * h.height <= limits::kMaxSourcePixels && h.orientation >= 1 &&
         h.orientation <= 8 && UsableDpi(h.dpiX) && UsableDpi(h.dpiY) &&
         h.profileFitsRgbCopy <= 1 && h.iccBytes <= limits::kMaxIccProfileBytes;
}

// Half-open, in the target's coordinates, with begin never past end.
struct Span {
  std::int64_t begin;
  std::int64_t end;
};
// [at, at + length) clipped to [0, size).
Span Clip(std::int64_t at, std::uint32_t length, std::uint32_t size) {
  // With size 50 and length 100, at = -20 gives [0, 50), and at = 60 gives the empty [50, 50).
  const std::int64_t begin = std::clamp<std::int64_t>(at, 0, size);
  const std::int64_t end = std::clamp<std::int64_t>(at + length, 0, size);
  return {begin, std::max(begin, end)};
}

}  // namespace

Status DecoderSession::Open(int sourceFd, std::shared_ptr<DecoderSession>& session) {
  // The source is handed to one more worker before it counts as unreadable when the first
  // failed on its own account: it ended or fell silent before its hello, which comes before
  // it reads a byte (forked ahead, it waited for a source that long), or it passed the source
  // on (forked before every decoder was prepared, it could not open it).
  for (int attempt = 0; attempt < 2; ++attempt) {
    NewWorker worker;
    // Having no worker at all is final; only one that started and then failed is replaced.
    if (!StartWorker(sourceFd, worker)) return GenericError;
    // The constructor is private, so make_shared cannot call it. From here the session owns the
    // worker, and its destructor ends it on every `continue` and early return below.
    std::shared_ptr<DecoderSession> opened(
        new DecoderSession(worker.channel, worker.pidfd, std::move(worker.servedHere)));
    if (opened->ReadHello() != Ok) continue;
    bool passedOn = false;
    const Status status = opened->ReadHeader(passedOn);
    // Tested before the status, because ReadHeader returns GenericError along with it. Any other
    // failure to give a header is final, whether the decoder's own or a broken reply.
    if (passedOn) continue;
    if (status != Ok) return status;
    session = std::move(opened);
    return Ok;
  }
  return GenericError;
}

DecoderSession::~DecoderSession() {
  ::close(channel_);
  // Its process, not whatever holds its id by now.
  ::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0);
  ::close(pidfd_);
  // Destroying a thread that is still joinable would terminate the program.
  if (servedHere_.joinable()) servedHere_.join();
}

Status DecoderSession::ReadHello() {
  const std::lock_guard lock(mutex_);
  channel::FrameHeader frame;
  Status status = Ok;
  channel::Hello hello;
  // A failure status needs no test here: it comes with length 0, which the size comparison turns
  // away.
  if (!Await(MessageType::kHello, frame, status) || frame.length != sizeof hello ||
      !Read(&hello, sizeof hello) || hello.protocol != channel::kProtocolVersion) {
    return Break();
  }
  lastWorkerPid.store(hello.pid);
  return Ok;
}

Status DecoderSession::ReadHeader(bool& passedOn) {
  const std::lock_guard lock(mutex_);
  channel::FrameHeader frame;
  // Await accepts a single type, and here two are valid: the header, or word that the source was
  // passed on.
  if (!NextReply(frame)) return Break();
  if (frame.type == static_cast<std::uint32_t>(MessageType::kPassedOn) && frame.length == 0) {
    passedOn = true;
    return Break();
  }
  Status status = Ok;
  if (!IsReply(MessageType::kHeader, frame, status)) return Break();
  if (status != Ok) return status;
  channel::HeaderPayload payload;
  // The order matters: the fixed part is read and its limits checked before iccBytes is used, and
  // the frame must then hold exactly that part and the profile.
  if (frame.length < sizeof payload || !Read(&payload, sizeof payload) || !HeaderFits(payload) ||
      frame.length != sizeof payload + payload.iccBytes) {
    return Break();
  }
  icc_.resize(payload.iccBytes);
  if (!Read(icc_.data(), icc_.size())) return Break();
  header_ = {payload.width, payload.height, Resolution{payload.dpiX, payload.dpiY},
             payload.orientation};
  // The worker's flag counts only when a profile came with it.
  fitsRgbCopy_ = !icc_.empty() && payload.profileFitsRgbCopy == 1;
  return Ok;
}

Status DecoderSession::Draw(RgbImage& target, std::int64_t left, std::int64_t top,
                            std::uint32_t width, std::uint32_t height) const {
  const std::lock_guard lock(mutex_);
  if (broken_) return GenericError;
  const Span columns = Clip(left, width, target.width);
  const Span rows = Clip(top, height, target.height);
  const auto visibleWidth = static_cast<std::uint32_t>(columns.end - columns.begin);
  const auto visibleHeight = static_cast<std::uint32_t>(rows.end - rows.begin);
  // The position is sent relative to the visible part. With a target 50 wide and a width of 100,
  // left = -30 sends -30 with 50 visible columns, and left = 20 sends 0 with 30.
  const channel::DrawRequest request{left - columns.begin, top - rows.begin, width, height,
                                     visibleWidth,         visibleHeight};
  if (!Send(MessageType::kDraw, channel::BytesOf(request))) return Break();
  channel::FrameHeader frame;
  Status status = Ok;
  if (!Await(MessageType::kDraw, frame, status)) return Break();
  if (status != Ok) return status;
  const std::size_t rowBytes = std::size_t{visibleWidth} * 3;
  // Three bytes a pixel and no padding between rows: 50 x 40 visible pixels must come as exactly
  // 6000 bytes.
  if (frame.length != rowBytes * visibleHeight) return Break();
  for (std::int64_t y = rows.begin; y < rows.end; ++y) {
    std::uint8_t* row = target.row(static_cast<std::uint32_t>(y)) + columns.begin * 3;
    // Rows go straight into the target, so a failure midway leaves the earlier ones drawn.
    // GdipDrawImageRectI keeps such a surface marked as failed.
    if (!Read(row, rowBytes)) return Break();
  }
  return Ok;
}

Status DecoderSession::ToSrgb(const RgbImage& image, RgbImage& out) const {
  const std::lock_guard lock(mutex_);
  // Without a profile there is nothing to convert from, so no request is sent and the session
  // stays usable.
  if (broken_ || icc_.empty()) return GenericError;
  const channel::ImageSize size{image.width, image.height};
  if (!Send(MessageType::kToSrgb, channel::BytesOf(size), image.pixels)) return Break();
  channel::FrameHeader frame;
  Status status = Ok;
  if (!Await(MessageType::kToSrgb, frame, status)) return Break();
  if (status != Ok) return status;
  // The converted pixels take as many bytes as the ones sent.
  if (frame.length != image.pixels.size()) return Break();
  out.width = image.width;
  out.height = image.height;
  out.pixels.resize(image.pixels.size());
  return Read(out.pixels.data(), out.pixels.size()) ? Ok : Break();
}

Status DecoderSession::RecordFor(const CopyFacts& copy, CopyRecord& record) const {
  const std::lock_guard lock(mutex_);
  if (broken_) return GenericError;
  const channel::RecordRequest request{copy.width, copy.height, copy.dpi.x, copy.dpi.y};
  if (!Send(MessageType::kRecord, channel::BytesOf(request))) return Break();
  channel::FrameHeader frame;
  Status status = Ok;
  if (!Await(MessageType::kRecord, frame, status)) return Break();
  if (status != Ok) return status;
  channel::RecordLengths lengths;
  // Each length is bounded before it sizes a buffer, and their sum is taken in 64 bits so that it
  // cannot wrap round to match the frame.
  if (frame.length < sizeof lengths || !Read(&lengths, sizeof lengths) ||
      lengths.exif > kMaxRecordBlockBytes || lengths.xmp > kMaxRecordBlockBytes ||
      lengths.iptc > kMaxRecordBlockBytes ||
      frame.length != sizeof lengths + std::uint64_t{lengths.exif} + lengths.xmp + lengths.iptc) {
    return Break();
  }
  // Filled apart from `record`, which stays as it was unless all three blocks arrive.
  CopyRecord read;
  read.exif.resize(lengths.exif);
  read.xmp.resize(lengths.xmp);
  read.iptc.resize(lengths.iptc);
  if (!Read(read.exif.data(), read.exif.size()) || !Read(read.xmp.data(), read.xmp.size()) ||
      !Read(read.iptc.data(), read.iptc.size())) {
    return Break();
  }
  record = std::move(read);
  return Ok;
}

bool DecoderSession::NextReply(channel::FrameHeader& frame) const {
  for (;;) {
    // The deadline is renewed for each header, so a long decode may go on for as long as signs of
    // life keep coming. One that carries a payload is returned as a reply and then fails the type
    // check.
    const channel::Deadline deadline = SilenceDeadline();
    if (!channel::ReadFrameHeader(channel_, frame, &deadline)) return false;
    if (frame.type != static_cast<std::uint32_t>(MessageType::kAlive) || frame.length != 0) {
      return true;
    }
  }
}

bool DecoderSession::IsReply(MessageType type, const channel::FrameHeader& frame, Status& status) {
  // The status is checked as a plain number before it is cast to the enum.
  if (frame.type != static_cast<std::uint32_t>(type) || !KnownStatus(frame.status)) return false;
  status = static_cast<Status>(frame.status);
  // A failure says nothing more.
  return status == Ok || frame.length == 0;
}

// On false, the callers end the session with Break().
bool DecoderSession::Await(MessageType type, channel::FrameHeader& frame, Status& status) const {
  return NextReply(frame) && IsReply(type, frame, status);
}

bool DecoderSession::Read(void* buffer, std::size_t length) const {
  // The time runs per call, so in Draw each row has its own.
  const channel::Deadline deadline = SilenceDeadline();
  return channel::ReadAll(channel_, buffer, length, &deadline);
}

bool DecoderSession::Send(MessageType type, std::span<const std::uint8_t> head,
                          std::span<const std::uint8_t> rest) const {
  // Both parts travel as one frame, which lets ToSrgb send the size and the pixels without joining
  // them first.
  return channel::WriteFrame(channel_, type, Ok, {head, rest});
}

// Called with mutex_ held. It returns GenericError so that a caller can fail in one statement. The
// descriptors stay open until the destructor, and broken_ is mutable because the requests are
// const.
Status DecoderSession::Break() const {
  if (!broken_) ::syscall(SYS_pidfd_send_signal, pidfd_, SIGKILL, nullptr, 0);
  broken_ = true;
  return GenericError;
}

// Zero until some worker's hello has been accepted.
int testing::LastWorkerPid() { return lastWorkerPid.load(); }

}  // namespace gdiplus::remote
