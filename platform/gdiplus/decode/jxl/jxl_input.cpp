#include "platform/gdiplus/decode/jxl/jxl_input.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace gdiplus {
namespace {

// Large enough that libjxl has many groups to spread over its threads per call, small enough
// that the rows of a piece's groups are all that is held. A section larger than a piece
// (one group of a lossless image can be) makes the buffer grow to hold it.
constexpr std::size_t kPieceBytes = 1u << 20;

}  // namespace

void JxlInput::Rewind() {
  file_.Seek(0);
  given_ = 0;
  closed_ = false;
}

bool JxlInput::Feed(JxlDecoder* dec, Status& status) {
  status = Ok;
  std::size_t kept = 0;
  if (given_ > 0) {
    kept = std::min(JxlDecoderReleaseInput(dec), given_);
    std::memmove(buffer_.data(), buffer_.data() + (given_ - kept), kept);
  }
  if (closed_) return false;
  // A piece more than libjxl left over, so that every call has something new to work on.
  try {
    buffer_.resize(kept + kPieceBytes);
  } catch (const std::bad_alloc&) {
    status = OutOfMemory;
    return false;
  }
  const std::size_t got = file_.Read(buffer_.data() + kept, kPieceBytes);
  given_ = kept + got;
  if (JxlDecoderSetInput(dec, buffer_.data(), given_) != JXL_DEC_SUCCESS) return false;
  // libjxl is told where the file ends (a last box may run to the end of it), and gets one
  // more call with what it has.
  if (got < kPieceBytes) {
    JxlDecoderCloseInput(dec);
    closed_ = true;
  }
  return true;
}

}  // namespace gdiplus
