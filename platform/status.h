// A result that is either success or a failure with a code saying what kind of
// failure it is and a human-readable reason. The logic libraries return these instead
// of throwing or showing messages; callers decide by the code, never by the message.
// Values; any thread may use its own.
#pragma once

#include <string>
#include <utility>

namespace platform {

enum class StatusCode {
  kOk,
  kFailed,    // no more specific kind
  kNotFound,  // the file or folder does not exist
  kExists,    // something is in the way
  kBusy,      // another program has it open or locked
  kNoMemory,
  kAccessDenied,  // permissions, or a read-only file or file system
  kIoError,       // reading or writing failed part way
  kInvalid,       // wrong kind of file or bad input
  kTooLarge,
};

// The code an errno value stands for.
StatusCode CodeFromErrno(int err);

class Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(std::string message) {
    return Status(StatusCode::kFailed, std::move(message));
  }
  static Status Error(StatusCode code, std::string message) {
    return Status(code == StatusCode::kOk ? StatusCode::kFailed : code, std::move(message));
  }
  // The failure `err` (an errno value) stands for.
  static Status FromErrno(int err, std::string message) {
    return Error(CodeFromErrno(err), std::move(message));
  }

  bool ok() const { return code_ == StatusCode::kOk; }
  explicit operator bool() const { return ok(); }
  StatusCode code() const { return code_; }
  const std::string& message() const { return message_; }

 private:
  Status(StatusCode code, std::string message) : code_(code), message_(std::move(message)) {}
  StatusCode code_ = StatusCode::kOk;
  std::string message_;
};

}  // namespace platform
