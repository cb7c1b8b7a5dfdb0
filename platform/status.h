// A result that is either success or a failure with a human-readable reason.
// The logic libraries return these instead of throwing or showing messages.
#pragma once

#include <string>
#include <utility>

namespace platform {

class Status {
 public:
  Status() = default;
  static Status Ok() { return Status(); }
  static Status Error(std::string message) { return Status(std::move(message), true); }

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& message() const { return message_; }

 private:
  Status(std::string message, bool failed) : failed_(failed), message_(std::move(message)) {}
  bool failed_ = false;
  std::string message_;
};

}  // namespace platform
