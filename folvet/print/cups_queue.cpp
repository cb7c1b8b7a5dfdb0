#include "folvet/print/cups_queue.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/xdg.h"

namespace folvet {

namespace {

// The libcups structures and calls used here, loaded at run time.
struct CupsOption {
  char* name;
  char* value;
};
struct CupsDest {
  char* name;
  char* instance;
  int is_default;
  int num_options;
  CupsOption* options;
};

class CupsLibrary {
 public:
  static CupsLibrary& Get() {
    static CupsLibrary lib;
    return lib;
  }
  bool ok() const {
    return print_file_ && last_error_ && get_named_dest_ && free_dests_ && get_option_;
  }

  int (*print_file_)(const char*, const char*, const char*, int, CupsOption*) = nullptr;
  const char* (*last_error_)() = nullptr;
  CupsDest* (*get_named_dest_)(void*, const char*, const char*) = nullptr;
  void (*free_dests_)(int, CupsDest*) = nullptr;
  const char* (*get_option_)(const char*, int, CupsOption*) = nullptr;

 private:
  CupsLibrary() {
    void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    print_file_ = reinterpret_cast<decltype(print_file_)>(dlsym(lib, "cupsPrintFile"));
    last_error_ = reinterpret_cast<decltype(last_error_)>(dlsym(lib, "cupsLastErrorString"));
    get_named_dest_ = reinterpret_cast<decltype(get_named_dest_)>(dlsym(lib, "cupsGetNamedDest"));
    free_dests_ = reinterpret_cast<decltype(free_dests_)>(dlsym(lib, "cupsFreeDests"));
    get_option_ = reinterpret_cast<decltype(get_option_)>(dlsym(lib, "cupsGetOption"));
  }
};

// Options of a named destination; an empty result with ok = false when it is not there.
struct DestOptions {
  bool found = false;
  std::string device_uri;
  std::string accepting;
  std::string state;
  std::string error;
};

DestOptions ReadDest(const std::string& queue) {
  DestOptions out;
  CupsLibrary& cups = CupsLibrary::Get();
  if (!cups.ok()) {
    out.error = "libcups is not available";
    return out;
  }
  CupsDest* dest = cups.get_named_dest_(nullptr, queue.c_str(), nullptr);
  if (!dest) {
    const char* why = cups.last_error_();
    out.error = why && *why ? why : "no such printer";
    return out;
  }
  out.found = true;
  auto option = [&](const char* name) {
    const char* v = cups.get_option_(name, dest->num_options, dest->options);
    return std::string(v ? v : "");
  };
  out.device_uri = option("device-uri");
  out.accepting = option("printer-is-accepting-jobs");
  out.state = option("printer-state");
  cups.free_dests_(1, dest);
  return out;
}

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Whether something answers on the loopback address's port 631 (refused at once when
// nothing listens; a silent one is given as long as libcups gives it).
bool LoopbackServerListens() {
  for (const int family : {AF_INET6, AF_INET}) {
    const int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    sockaddr_in6 v6{};
    sockaddr_in v4{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(631);
    v6.sin6_addr = in6addr_loopback;
    v4.sin_family = AF_INET;
    v4.sin_port = htons(631);
    v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const sockaddr* address = family == AF_INET6 ? reinterpret_cast<const sockaddr*>(&v6)
                                                 : reinterpret_cast<const sockaddr*>(&v4);
    const socklen_t size = family == AF_INET6 ? sizeof v6 : sizeof v4;
    bool listens = connect(fd, address, size) == 0;
    if (!listens && errno == EINPROGRESS) {
      pollfd wait{fd, POLLOUT, 0};
      int error = 0;
      socklen_t length = sizeof error;
      listens = poll(&wait, 1, 250) == 1 &&
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    close(fd);
    if (listens) return true;
  }
  return false;
}

// Whether CUPS could name a default destination at all: the environment or an lpoptions
// file names one, a server is configured (CUPS_SERVER, a client.conf, another server
// root), or a local server is there (its socket, or port 631 on the loopback address).
// When none holds, libcups answers "none" after a load of some thirty libraries that
// costs more than the rest of a quiet print's start.
bool CupsMayNameADefault() {
  for (const char* name : {"LPDEST", "PRINTER", "CUPS_SERVER", "CUPS_SERVERROOT"}) {
    if (EnvSet(name)) return true;
  }
  std::vector<std::string> files = {"/etc/cups/lpoptions", "/etc/cups/client.conf",
                                    "/run/cups/cups.sock", "/var/run/cups/cups.sock"};
  const std::string home = platform::HomeFolder();
  files.push_back(home + "/.cups/lpoptions");
  files.push_back(home + "/.cups/client.conf");
  for (const std::string& file : files) {
    if (platform::FileExists(file)) return true;
  }
  return LoopbackServerListens();
}

}  // namespace

std::string CupsDefaultQueue() {
  if (!CupsMayNameADefault()) return std::string();
  CupsLibrary& cups = CupsLibrary::Get();
  if (!cups.ok()) return std::string();
  CupsDest* dest = cups.get_named_dest_(nullptr, nullptr, nullptr);
  if (!dest) return std::string();
  std::string name = dest->name ? dest->name : "";
  cups.free_dests_(1, dest);
  return name;
}

std::string CupsDeviceUri(const std::string& queue) {
  return ReadDest(queue).device_uri;
}

std::string CheckCupsQueue(const std::string& queue) {
  DestOptions dest = ReadDest(queue);
  if (!dest.found) return dest.error;
  if (dest.accepting == "false") return "the printer does not accept jobs";
  return std::string();
}

std::string SubmitToCups(const std::string& queue, const std::string& pdf_path,
                         const std::string& title, const DevModeFields& settings) {
  CupsLibrary& cups = CupsLibrary::Get();
  if (!cups.ok()) return "libcups is not available";
  // The pages are drawn already turned and sized; the queue gets the count, the sides
  // and the options stored with the printer's settings.
  std::vector<std::pair<std::string, std::string>> options = settings.options;
  options.emplace_back("copies", std::to_string(std::max<int>(1, settings.copies)));
  if (settings.duplex == kDuplexLongEdge) options.emplace_back("sides", "two-sided-long-edge");
  if (settings.duplex == kDuplexShortEdge) options.emplace_back("sides", "two-sided-short-edge");
  if (!settings.media.empty()) options.emplace_back("media", settings.media);
  std::vector<CupsOption> raw;
  for (auto& [name, value] : options) raw.push_back(CupsOption{name.data(), value.data()});
  const int job =
      cups.print_file_(queue.c_str(), pdf_path.c_str(), title.c_str(), static_cast<int>(raw.size()),
                       raw.empty() ? nullptr : raw.data());
  if (job > 0) return std::string();
  const char* why = cups.last_error_();
  return why && *why ? why : "the printer did not take the job";
}

}  // namespace folvet
