#include "platform/gdiplus/file/safe_save.h"

#include "platform/gdiplus/file/errno_status.h"
#include "platform/gdiplus/file/temp_file.h"

namespace gdiplus {

Status SaveSafely(const std::string& path, const WriteContents& write, std::uint32_t permissions) {
  TempFile file;
  if (const int error = file.Create(path, permissions); error != 0) return StatusFromErrno(error);
  const Status status = write(file);
  // A failed write is the cause when an encoder gives up because of it. Either way the
  // temporary file goes with `file`.
  if (file.Failed()) return StatusFromErrno(file.error());
  if (status != Ok) return status;
  return StatusFromErrno(file.CommitAs(path));
}

}  // namespace gdiplus
