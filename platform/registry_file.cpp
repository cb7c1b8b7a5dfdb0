// Interim: the file-backed store is being written; until then it keeps values in memory.
#include <cstdlib>

#include "platform/registry.h"

namespace platform {

std::unique_ptr<Registry> NewFileRegistry(const std::string&) {
  return NewMemoryRegistry();
}

std::string DefaultRegistryFolder() {
  const char* home = std::getenv("REGISTRY_HOME");
  if (home && *home) return home;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && *config == '/') return std::string(config) + "/registry";
  const char* user = std::getenv("HOME");
  return std::string(user && *user ? user : "/") + "/.config/registry";
}

}  // namespace platform
