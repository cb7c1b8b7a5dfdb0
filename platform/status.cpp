/*
 * Sorts errno values into the coarse kinds that callers branch on; Status::FromErrno builds its
 * failures from the result, and no state is kept.
 */
#include "platform/status.h"

#include <cerrno>

namespace platform {

StatusCode CodeFromErrno(int err) {
  switch (err) {
    // Even 0 maps to a failure, so FromErrno(0, ...) after a call that left errno unset never
    // yields an ok Status.
    case 0:
      return StatusCode::kFailed;
    case ENOENT:
    case ENOTDIR:
      return StatusCode::kNotFound;
    case EEXIST:
    case ENOTEMPTY:
      return StatusCode::kExists;
    case EBUSY:
    case ETXTBSY:
    case EAGAIN:
      return StatusCode::kBusy;
    case ENOMEM:
      return StatusCode::kNoMemory;
    case EACCES:
    case EPERM:
    case EROFS:
      return StatusCode::kAccessDenied;
    case EIO:
    case ENOSPC:
    case EDQUOT:
      return StatusCode::kIoError;
    case EINVAL:
    case EISDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return StatusCode::kInvalid;
    case EFBIG:
    case EOVERFLOW:
      return StatusCode::kTooLarge;
    default:
      return StatusCode::kFailed;
  }
}

}  // namespace platform
