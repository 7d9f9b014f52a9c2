/*
 * Maps errno values by a switch alone and never reads errno itself, so callers pass the value
 * before another call can overwrite it.
 */
#include "platform/gdiplus/file/errno_status.h"

#include <cerrno>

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
    case ELOOP:
    case ENAMETOOLONG:
    case ENXIO:
    case ENODEV:
      return FileNotFound;
    case ENOMEM:
      return OutOfMemory;
    default:
      return Win32Error;
  }
}

}  // namespace gdiplus
