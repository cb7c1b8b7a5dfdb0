// A registry for tests that keeps its data in a memory registry and records every
// change made through it, in order; it can also be told to refuse deleting some keys.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"

namespace folvet_test {

class RecordingRegistry : public platform::Registry {
 public:
  using RegRoot = platform::RegRoot;
  using RegStatus = platform::RegStatus;
  using RegValue = platform::RegValue;

  // One line per change: "key <path>" (a new key), "set <path>|<name>=<text>" for a text
  // value, "set <path>|<name>=dword:<n>", "delkey <path>", "delvalue <path>|<name>".
  std::vector<std::string> changes;
  // Paths (exact spelling) whose DeleteKey is refused with kIoError.
  std::set<std::string> undeletable;

  bool KeyExists(RegRoot root, const std::string& path) override {
    return inner_->KeyExists(root, path);
  }
  RegStatus CreateKey(RegRoot root, const std::string& path) override {
    const bool existed = inner_->KeyExists(root, path);
    const RegStatus status = inner_->CreateKey(root, path);
    if (!existed && status == RegStatus::kOk) changes.push_back("key " + path);
    return status;
  }
  RegStatus DeleteKey(RegRoot root, const std::string& path) override {
    if (undeletable.count(path)) return RegStatus::kIoError;
    const RegStatus status = inner_->DeleteKey(root, path);
    if (status == RegStatus::kOk) changes.push_back("delkey " + path);
    return status;
  }
  RegStatus QueryValue(RegRoot root, const std::string& path, const std::string& name,
                       RegValue* out) override {
    return inner_->QueryValue(root, path, name, out);
  }
  RegStatus SetValue(RegRoot root, const std::string& path, const RegValue& value) override {
    const RegStatus status = inner_->SetValue(root, path, value);
    if (status == RegStatus::kOk) {
      std::string data = value.type == platform::RegType::kDword
                             ? "dword:" + std::to_string(value.dword)
                             : value.data;
      changes.push_back("set " + path + "|" + value.name + "=" + data);
    }
    return status;
  }
  RegStatus DeleteValue(RegRoot root, const std::string& path, const std::string& name) override {
    const RegStatus status = inner_->DeleteValue(root, path, name);
    if (status == RegStatus::kOk) changes.push_back("delvalue " + path + "|" + name);
    return status;
  }
  RegStatus EnumKey(RegRoot root, const std::string& path, std::size_t index,
                    std::string* name) override {
    return inner_->EnumKey(root, path, index, name);
  }
  RegStatus EnumValue(RegRoot root, const std::string& path, std::size_t index,
                      RegValue* out) override {
    return inner_->EnumValue(root, path, index, out);
  }
  RegStatus Flush(RegRoot root) override { return inner_->Flush(root); }

 private:
  std::unique_ptr<platform::Registry> inner_ = platform::NewMemoryRegistry();
};

}  // namespace folvet_test
