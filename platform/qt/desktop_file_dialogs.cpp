#include "platform/qt/desktop_file_dialogs.h"

#include <gio/gio.h>

#include <QFileInfo>
#include <QLibraryInfo>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

// Version 3 of the file chooser added choosing a folder; an older one would show a file
// chooser where the layout dialog asks for a folder.
constexpr unsigned kFolderChooserVersion = 3;
// The portal answers at once when it runs; a session where it must first be started may
// take a moment, but never long enough to keep the program from starting.
constexpr int kProbeTimeoutMs = 2000;

std::string EnvText(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The session bus's address, without autolaunching one (GIO would start dbus-launch on
// an X display that has no bus).
std::string SessionBusAddress() {
  const std::string address = EnvText("DBUS_SESSION_BUS_ADDRESS");
  if (!address.empty()) return address;
  const std::string runtime = EnvText("XDG_RUNTIME_DIR");
  if (runtime.empty()) return "";
  const std::string socket = runtime + "/bus";
  if (!g_file_test(socket.c_str(), G_FILE_TEST_EXISTS)) return "";
  gchar* escaped = g_dbus_address_escape_value(socket.c_str());
  std::string result = std::string("unix:path=") + escaped;
  g_free(escaped);
  return result;
}

bool PortalThemeInstalled() {
  const QString plugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
  return QFileInfo::exists(plugins + "/platformthemes/libqxdgdesktopportal.so");
}

}  // namespace

std::string FileDialogTheme(const FileDialogFacts& facts) {
  if (!facts.theme_asked_for.empty() || !facts.display || !facts.portal_theme_installed) return "";
  return facts.file_chooser_version >= kFolderChooserVersion ? "xdgdesktopportal" : "";
}

unsigned PortalFileChooserVersion(int timeout_ms) {
  const std::string address = SessionBusAddress();
  if (address.empty()) return 0;
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (!bus) {
    g_clear_error(&error);
    return 0;
  }
  unsigned version = 0;
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.freedesktop.portal.FileChooser", "version"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr, &error);
  if (reply) {
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    if (g_variant_is_of_type(value, G_VARIANT_TYPE_UINT32)) version = g_variant_get_uint32(value);
    g_variant_unref(value);
    g_variant_unref(reply);
  }
  g_clear_error(&error);
  g_dbus_connection_close_sync(bus, nullptr, nullptr);
  g_object_unref(bus);
  return version;
}

void UseDesktopFileDialogs() {
  FileDialogFacts facts;
  facts.theme_asked_for = EnvText("QT_QPA_PLATFORMTHEME");
  const std::string platform = EnvText("QT_QPA_PLATFORM");
  facts.display = (!EnvText("DISPLAY").empty() || !EnvText("WAYLAND_DISPLAY").empty()) &&
                  platform != "offscreen" && platform != "minimal";
  facts.portal_theme_installed = PortalThemeInstalled();
  // Asking the bus costs a round trip: only when the answer can change the choice.
  if (FileDialogTheme({facts.theme_asked_for, facts.display, facts.portal_theme_installed,
                       kFolderChooserVersion})
          .empty())
    return;
  facts.file_chooser_version = PortalFileChooserVersion(kProbeTimeoutMs);
  const std::string theme = FileDialogTheme(facts);
  if (!theme.empty()) setenv("QT_QPA_PLATFORMTHEME", theme.c_str(), 1);
}

}  // namespace platform
