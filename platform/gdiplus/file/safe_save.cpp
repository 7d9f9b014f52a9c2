#include "platform/gdiplus/file/safe_save.h"

#include <cerrno>

#include "platform/gdiplus/file/temp_file.h"

namespace gdiplus {

Status StatusFromErrno(int error) {
  switch (error) {
    case 0:
      return Ok;
    case EACCES:
    case EPERM:
    case EROFS:
      return AccessDenied;
    case ENOENT:
    case ENOTDIR:
      return FileNotFound;
    case ENOMEM:
      return OutOfMemory;
    default:
      return Win32Error;
  }
}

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
