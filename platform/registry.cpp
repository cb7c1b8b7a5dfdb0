// Root names, values, RegKey, the in-memory registry and the process-wide registry.
#include "platform/registry.h"

#include <array>
#include <mutex>

#include "platform/registry_tree.h"

namespace platform {

namespace {

struct RootEntry {
  RegRoot root;
  const char* name;
};

constexpr std::array<RootEntry, 7> kRoots = {{
    {RegRoot::kClassesRoot, "HKEY_CLASSES_ROOT"},
    {RegRoot::kCurrentUser, "HKEY_CURRENT_USER"},
    {RegRoot::kLocalMachine, "HKEY_LOCAL_MACHINE"},
    {RegRoot::kUsers, "HKEY_USERS"},
    {RegRoot::kCurrentConfig, "HKEY_CURRENT_CONFIG"},
    {RegRoot::kPerformanceData, "HKEY_PERFORMANCE_DATA"},
    {RegRoot::kDynData, "HKEY_DYN_DATA"},
}};

class MemoryRegistry : public TreeRegistry {
 protected:
  RegTree& ReadTree(RegRoot root) override { return trees_[static_cast<std::size_t>(root)]; }
  RegStatus ChangeTree(RegRoot root, const Change& change) override {
    bool changed = false;
    return change(ReadTree(root), &changed);
  }
  RegStatus FlushTree(RegRoot) override { return RegStatus::kOk; }

 private:
  std::array<RegTree, kRoots.size()> trees_;
};

std::mutex g_process_mutex;
Registry* g_process_registry = nullptr;        // set by SetProcessRegistry, not owned
std::unique_ptr<Registry> g_default_registry;  // created on first use

}  // namespace

const char* RegRootName(RegRoot root) {
  for (const RootEntry& entry : kRoots) {
    if (entry.root == root) return entry.name;
  }
  return "";
}

std::optional<RegRoot> ParseRegRoot(const std::string& name) {
  const std::string folded = FoldRegName(name);
  for (const RootEntry& entry : kRoots) {
    if (folded == entry.name) return entry.root;
  }
  return std::nullopt;
}

RegValue RegValue::String(std::string name, std::string text) {
  RegValue value;
  value.name = std::move(name);
  value.type = RegType::kString;
  value.data = std::move(text);
  return value;
}

RegValue RegValue::Dword(std::string name, std::uint32_t number) {
  RegValue value;
  value.name = std::move(name);
  value.type = RegType::kDword;
  value.dword = number;
  return value;
}

RegValue RegValue::Binary(std::string name, std::string bytes) {
  RegValue value;
  value.name = std::move(name);
  value.type = RegType::kBinary;
  value.data = std::move(bytes);
  return value;
}

std::unique_ptr<Registry> NewMemoryRegistry() {
  return std::make_unique<MemoryRegistry>();
}

Registry& ProcessRegistry() {
  std::lock_guard<std::mutex> lock(g_process_mutex);
  if (g_process_registry) return *g_process_registry;
  if (!g_default_registry) g_default_registry = NewFileRegistry(DefaultRegistryFolder());
  return *g_default_registry;
}

void SetProcessRegistry(Registry* registry) {
  std::lock_guard<std::mutex> lock(g_process_mutex);
  g_process_registry = registry;
}

std::string JoinRegPath(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  if (a.back() == '\\' || b.front() == '\\') return a + b;
  return a + "\\" + b;
}

// ---- RegKey ----

RegKey::RegKey(Registry& registry, RegRoot root, std::string path)
    : registry_(&registry), root_(root), path_(std::move(path)) {}

std::optional<RegKey> RegKey::Open(Registry& registry, RegRoot root, const std::string& path) {
  if (!registry.KeyExists(root, path)) return std::nullopt;
  return RegKey(registry, root, path);
}

std::optional<RegKey> RegKey::Create(Registry& registry, RegRoot root, const std::string& path) {
  if (registry.CreateKey(root, path) != RegStatus::kOk) return std::nullopt;
  return RegKey(registry, root, path);
}

std::optional<RegKey> RegKey::OpenSubKey(const std::string& name) const {
  return Open(*registry_, root_, JoinRegPath(path_, name));
}

std::optional<RegKey> RegKey::CreateSubKey(const std::string& name) const {
  return Create(*registry_, root_, JoinRegPath(path_, name));
}

RegStatus RegKey::DeleteSubKey(const std::string& name) const {
  std::vector<std::string> parts;
  // An empty name would name this key itself; deleting a key goes through its parent.
  if (!SplitRegPath(name, &parts) || parts.empty()) return RegStatus::kInvalidName;
  return registry_->DeleteKey(root_, JoinRegPath(path_, name));
}

std::optional<RegValue> RegKey::GetValue(const std::string& name) const {
  RegValue value;
  if (registry_->QueryValue(root_, path_, name, &value) != RegStatus::kOk) return std::nullopt;
  return value;
}

std::optional<std::string> RegKey::GetString(const std::string& name) const {
  std::optional<RegValue> value = GetValue(name);
  if (!value || value->type != RegType::kString) return std::nullopt;
  return std::move(value->data);
}

std::optional<std::uint32_t> RegKey::GetDword(const std::string& name) const {
  std::optional<RegValue> value = GetValue(name);
  if (!value || value->type != RegType::kDword) return std::nullopt;
  return value->dword;
}

std::optional<std::string> RegKey::GetBinary(const std::string& name) const {
  std::optional<RegValue> value = GetValue(name);
  if (!value || value->type != RegType::kBinary) return std::nullopt;
  return std::move(value->data);
}

RegStatus RegKey::SetString(const std::string& name, const std::string& text) const {
  return registry_->SetValue(root_, path_, RegValue::String(name, text));
}

RegStatus RegKey::SetDword(const std::string& name, std::uint32_t value) const {
  return registry_->SetValue(root_, path_, RegValue::Dword(name, value));
}

RegStatus RegKey::SetBinary(const std::string& name, const std::string& bytes) const {
  return registry_->SetValue(root_, path_, RegValue::Binary(name, bytes));
}

RegStatus RegKey::DeleteValue(const std::string& name) const {
  return registry_->DeleteValue(root_, path_, name);
}

std::vector<std::string> RegKey::SubKeyNames() const {
  std::vector<std::string> names;
  std::string name;
  while (registry_->EnumKey(root_, path_, names.size(), &name) == RegStatus::kOk) {
    names.push_back(name);
  }
  return names;
}

std::vector<RegValue> RegKey::Values() const {
  std::vector<RegValue> values;
  RegValue value;
  while (registry_->EnumValue(root_, path_, values.size(), &value) == RegStatus::kOk) {
    values.push_back(value);
  }
  return values;
}

RegStatus RegKey::Flush() const {
  return registry_->Flush(root_);
}

}  // namespace platform
