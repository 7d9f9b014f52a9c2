/*
 * Serves one source over its channel: a hello goes out first, then the header once the decoder is
 * open, then one answer per request in the order they arrive. The decoder and the colour profile
 * made while opening are kept and used by the later requests. Failures of the work itself travel
 * back as a status and the loop goes on, while a malformed frame or a broken channel makes the
 * handler return false, which ends the session.
 */
#include "platform/gdiplus/worker/serve_source.h"

#include <unistd.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/gdiplus/channel/messages.h"
#include "platform/gdiplus/colour/colour_profile.h"
#include "platform/gdiplus/decode/decoders.h"
#include "platform/gdiplus/draw/drawing.h"
#include "platform/gdiplus/guarded_call.h"
#include "platform/gdiplus/metadata/copy_record.h"
#include "platform/gdiplus/worker/reply_channel.h"

namespace gdiplus::worker {
namespace {

using channel::MessageType;

constexpr std::uint8_t kWhite = 0xFF;

template <typename T>
std::span<const std::uint8_t> Bytes(const std::vector<T>& v) {
  // Only a view: the vector must outlive the send and keep its size until then. The length is in
  // bytes, so elements wider than one byte count sizeof(T) times.
  return {reinterpret_cast<const std::uint8_t*>(v.data()), v.size() * sizeof(T)};
}

// A request's payload of exactly one T; false for any other length.
template <typename T>
bool ReadRequest(int socket, const channel::FrameHeader& frame, T& request) {
  // The length is compared before anything is read, so a mismatch leaves the payload in the
  // socket. The stream is then no longer at a frame boundary, and callers must give up the channel
  // by returning false.
  return frame.length == sizeof request &&
         channel::ReadAll(socket, &request, sizeof request, nullptr);
}

class Source {
 public:
  // Takes over the source descriptor, but keeps only references to the replies and options, which
  // must both outlive this object.
  Source(int source, ReplyChannel& replies, const WorkerOptions& options)
      : replies_(replies), options_(options), file_(source) {}

  // The header's reply; false when the source did not open (the worker is then done).
  bool Open() {
    // Opening may take long on a large source, so signs of life are allowed from here until the
    // header has been sent.
    WorkingOn busy(replies_);
    const Status status = GuardedCall([&] { return OpenDecoder(); });
    // An early worker reports no error of its own: it answers kPassedOn whatever the failure was,
    // and the source is left for another worker to try.
    if (status != Ok && options_.passesOnFailures) {
      replies_.Send(MessageType::kPassedOn, Ok, {});
      return false;
    }
    // On failure both spans stay empty, so the frame carries the status alone. On success the
    // fixed header comes first and the profile's bytes follow, their count given in iccBytes.
    channel::HeaderPayload header;
    std::span<const std::uint8_t> icc;
    if (status == Ok) {
      const ImageInfo& info = decoder_->info();
      // Checked now, once: a profile that cannot be used is no profile.
      profile_ = colour::ColourProfile::FromIcc(info.profile.icc, info.profile.greyPixels);
      header = {info.width,
                info.height,
                info.dpiX,
                info.dpiY,
                info.orientation,
                profile_ != nullptr && profile_->fitsRgbCopy(),
                0,
                0};
      if (profile_ != nullptr) icc = profile_->icc();
      header.iccBytes = static_cast<std::uint32_t>(icc.size());
    }
    const auto payload = status == Ok ? channel::BytesOf(header) : std::span<const std::uint8_t>{};
    return replies_.Send(MessageType::kHeader, status, {payload, icc}) && status == Ok;
  }

  // Answers one request; false when the channel failed or the request made no sense.
  bool Answer(const channel::FrameHeader& frame) {
    WorkingOn busy(replies_);
    switch (static_cast<MessageType>(frame.type)) {
      case MessageType::kDraw:
        return Draw(frame);
      case MessageType::kRecord:
        return Record(frame);
      case MessageType::kToSrgb:
        return ToSrgb(frame);
      default:
        return false;
    }
  }

 private:
  Status OpenDecoder() {
    if (options_.extraOpener != nullptr) {
      // Only UnknownImageFormat lets the built-in decoders try. Any other status is final, whether
      // Ok or an error from an opener that recognised the format.
      const Status status = options_.extraOpener(file_, decoder_);
      if (status != UnknownImageFormat) return status;
    }
    // The file is moved away here, so this can run only once per Source.
    return OpenDecoderForFile(std::move(file_), decoder_);
  }

  bool Draw(const channel::FrameHeader& frame) {
    channel::DrawRequest request;
    if (!ReadRequest(replies_.socket(), frame, request)) return false;
    // The request has been read whole by now, so a refusal here leaves the channel at a frame
    // boundary and the next request can still be served. The visible size is what gets allocated;
    // width and height are those of the full drawing.
    if (request.width == 0 || request.height == 0 ||
        !limits::TargetFits(request.visibleWidth, request.visibleHeight)) {
      return replies_.Send(MessageType::kDraw, InvalidParameter, {});
    }
    RgbImage target;
    const Status status = GuardedCall([&] {
      target.width = request.visibleWidth;
      target.height = request.visibleHeight;
      // Pixels the drawing does not cover stay white. The allocation happens inside GuardedCall,
      // so running out of memory becomes a status in the reply.
      target.pixels.assign(target.stride() * target.height, kWhite);
      return DrawStreamed(*decoder_, target, request.left, request.top, request.width,
                          request.height);
    });
    if (status != Ok) return replies_.Send(MessageType::kDraw, status, {});
    return replies_.Send(MessageType::kDraw, Ok, {Bytes(target.pixels)});
  }

  bool Record(const channel::FrameHeader& frame) {
    channel::RecordRequest request;
    if (!ReadRequest(replies_.socket(), frame, request)) return false;
    const SourceMetadata& source = decoder_->info().metadata;
    const metadata::CopyRecord record = metadata::RecordForCopy(
        {source.exif, source.xmp, source.iptc},
        {request.width, request.height, Resolution{request.dpiX, request.dpiY}});
    // The three lengths go ahead of the blocks, since the blocks follow one another without
    // separators and the receiver could not tell where each ends.
    const channel::RecordLengths lengths{static_cast<std::uint32_t>(record.exif.size()),
                                         static_cast<std::uint32_t>(record.xmp.size()),
                                         static_cast<std::uint32_t>(record.iptc.size()), 0};
    return replies_.Send(
        MessageType::kRecord, Ok,
        {channel::BytesOf(lengths), Bytes(record.exif), Bytes(record.xmp), Bytes(record.iptc)});
  }

  bool ToSrgb(const channel::FrameHeader& frame) {
    channel::ImageSize size;
    if (frame.length < sizeof size ||
        !channel::ReadAll(replies_.socket(), &size, sizeof size, nullptr)) {
      return false;
    }
    // The subtraction cannot wrap, as the length was checked against sizeof size above. The
    // product is taken in 64 bits: a 10 x 4 image must bring exactly 120 bytes after its size.
    if (!limits::TargetFits(size.width, size.height) ||
        frame.length - sizeof size != std::uint64_t{size.width} * size.height * 3) {
      return false;
    }
    RgbImage image;
    RgbImage converted;
    Status status = GuardedCall([&] {
      image.width = size.width;
      image.height = size.height;
      image.pixels.resize(image.stride() * image.height);
      return Ok;
    });
    if (status == Ok &&
        !channel::ReadAll(replies_.socket(), image.pixels.data(), image.pixels.size(), nullptr)) {
      return false;
    }
    if (status == Ok) {
      // Without a usable profile there is nothing to convert from, so the request is answered with
      // InvalidParameter.
      status = profile_ == nullptr
                   ? InvalidParameter
                   : GuardedCall([&] { return profile_->ToSrgb(image, converted); });
    }
    if (status != Ok) return replies_.Send(MessageType::kToSrgb, status, {});
    return replies_.Send(MessageType::kToSrgb, Ok, {Bytes(converted.pixels)});
  }

  ReplyChannel& replies_;
  const WorkerOptions& options_;
  SourceFile file_;
  std::unique_ptr<Decoder> decoder_;
  std::shared_ptr<const colour::ColourProfile> profile_;
};

}  // namespace

// The replies must already be attached. Source closes the descriptor once it exists; when the
// hello cannot be sent it is never made, so the descriptor is closed by hand.
void ServeSource(int source, ReplyChannel& replies, const WorkerOptions& options) {
  const int channel = replies.socket();
  {
    const channel::Hello hello{channel::kProtocolVersion, static_cast<std::int32_t>(::getpid())};
    if (replies.Send(MessageType::kHello, Ok, {channel::BytesOf(hello)})) {
      Source image(source, replies, options);
      if (image.Open()) {
        channel::FrameHeader frame;
        while (channel::ReadFrameHeader(channel, frame, nullptr) && image.Answer(frame)) {
        }
      }
    } else {
      ::close(source);
    }
  }
}

void ServeSource(int source, int channel, const WorkerOptions& options) {
  {
    // The inner scope ends the replies, and joins their beating thread, before the channel is
    // closed, so no sign of life is written to a closed or reused descriptor.
    ReplyChannel replies;
    replies.Attach(channel);
    ServeSource(source, replies, options);
  }
  ::close(channel);
}

}  // namespace gdiplus::worker
