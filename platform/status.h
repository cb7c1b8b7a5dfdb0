// A result that is either success or a failure with a code saying what kind of
// failure it is and a human-readable reason. The logic libraries return these instead
// of throwing or showing messages; callers decide by the code, never by the message.
// A failure the user is told about may also name a text of the program's string table
// (`text_id`) with the arguments for its %1, %2, ...: the logic says which text, the
// layer that shows it looks the words up. Values; any thread may use its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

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
  // A failure with the user's text `text_id` (filled with `text_args`) beside the
  // message for logs and developers.
  static Status Error(StatusCode code, int text_id, std::vector<std::string> text_args,
                      std::string message) {
    Status status = Error(code, std::move(message));
    status.text_id_ = text_id;
    status.text_args_ = std::move(text_args);
    return status;
  }

  bool ok() const { return code_ == StatusCode::kOk; }
  explicit operator bool() const { return ok(); }
  StatusCode code() const { return code_; }
  const std::string& message() const { return message_; }
  // 0 when the failure names no text of the string table.
  int text_id() const { return text_id_; }
  const std::vector<std::string>& text_args() const { return text_args_; }

 private:
  Status(StatusCode code, std::string message) : code_(code), message_(std::move(message)) {}
  StatusCode code_ = StatusCode::kOk;
  std::string message_;
  int text_id_ = 0;
  std::vector<std::string> text_args_;
};

}  // namespace platform
