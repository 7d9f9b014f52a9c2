// One source as the program sees it: a decoder worker of its own (worker/serve_source.h) that
// read the header and answers each request over its channel. Whatever comes back is checked
// against the request and the layer's limits before use; a worker that crashes, is killed,
// answers out of turn or falls silent (limits::kWorkerSilenceSeconds) is ended, and this and
// every later request of the session fail, so the fault costs only this source.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "platform/gdiplus/carried_record.h"
#include "platform/gdiplus/gdiplus.h"
#include "platform/gdiplus/resolution.h"
#include "platform/gdiplus/rgb_image.h"

namespace gdiplus::channel {
enum class MessageType : std::uint32_t;
struct FrameHeader;
}  // namespace gdiplus::channel

namespace gdiplus::remote {

// What the header says, in the orientation the pixels are stored in.
struct SourceHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  Resolution dpi;
  int orientation = 1;
};

class DecoderSession {
 public:
  // A worker for the source open at `sourceFd` (read-only; the worker gets its own copy of
  // the descriptor) and its header: Ok, the decoder's own status, or GenericError when no
  // worker could be had or it failed before answering.
  static Status Open(int sourceFd, std::shared_ptr<DecoderSession>& session);
  ~DecoderSession();  // closes the channel and ends the worker
  DecoderSession(const DecoderSession&) = delete;
  DecoderSession& operator=(const DecoderSession&) = delete;

  const SourceHeader& header() const { return header_; }
  // The source's profile, checked whole by the worker; empty when it has none that fits.
  std::span<const std::uint8_t> icc() const { return icc_; }
  bool profileFitsRgbCopy() const { return fitsRgbCopy_; }

  // The upright source scaled to width x height at (left, top) of `target`, clipped to it; the
  // visible part is overwritten, the rest left as it was.
  Status Draw(RgbImage& target, std::int64_t left, std::int64_t top, std::uint32_t width,
              std::uint32_t height) const;
  // `image`, whose numbers mean what the source's profile says, in sRGB.
  Status ToSrgb(const RgbImage& image, RgbImage& out) const;
  // The source's record as a copy of this size and resolution carries it.
  Status RecordFor(const CopyFacts& copy, CopyRecord& record) const;

 private:
  DecoderSession(int channel, int pidfd, std::thread servedHere)
      : channel_(channel), pidfd_(pidfd), servedHere_(std::move(servedHere)) {}

  Status ReadHello();
  // `passedOn` is set when the worker passed the source on (channel::MessageType::kPassedOn).
  Status ReadHeader(bool& passedOn);
  // The next message other than a sign of life; false when none came in time.
  bool NextReply(channel::FrameHeader& frame) const;
  // Whether `frame` is a reply of `type` with a known status, put in `status`, and a payload
  // only with success.
  static bool IsReply(channel::MessageType type, const channel::FrameHeader& frame, Status& status);
  // The next message other than a sign of life, which must be of `type`; its status in
  // `status`. False (and the worker ended) when none came in time or it was not that.
  bool Await(channel::MessageType type, channel::FrameHeader& frame, Status& status) const;
  bool Read(void* buffer, std::size_t length) const;
  bool Send(channel::MessageType type, std::span<const std::uint8_t> head,
            std::span<const std::uint8_t> rest = {}) const;
  // Ends the worker; every request from now on fails.
  Status Break() const;

  mutable std::mutex mutex_;
  int channel_;
  int pidfd_;
  std::thread servedHere_;
  mutable bool broken_ = false;  // guarded by mutex_
  SourceHeader header_;
  std::vector<std::uint8_t> icc_;
  bool fitsRgbCopy_ = false;
};

}  // namespace gdiplus::remote
