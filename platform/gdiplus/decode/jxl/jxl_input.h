// The source file handed to libjxl a piece at a time, so that a large file is never read into
// memory whole: what libjxl has not consumed yet stays, the next piece goes after it.
#pragma once

#include <jxl/decode.h>

#include <cstdint>
#include <vector>

#include "platform/gdiplus/file/source_file.h"

namespace gdiplus {

class JxlInput {
 public:
  explicit JxlInput(SourceFile& file) : file_(file) {}

  // From the start of the file again (the decoder is a new one).
  void Rewind();
  // At JXL_DEC_NEED_MORE_INPUT: takes back what libjxl left, adds the next piece and gives
  // both to `dec`, closing the input at the end of the file. False when nothing more came:
  // the file ends before libjxl is done. OutOfMemory through `status` when no room is left.
  bool Feed(JxlDecoder* dec, Status& status);

 private:
  SourceFile& file_;
  std::vector<std::uint8_t> buffer_;
  std::size_t given_ = 0;  // bytes of buffer_ given to libjxl
  bool closed_ = false;
};

}  // namespace gdiplus
