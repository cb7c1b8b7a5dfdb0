// Which file dialogs the programs choose: the desktop portal's only when a portal on the
// session bus answers with a file chooser that can pick folders, Qt's own choice in every
// other case, and never a wait longer than the probe's limit. The portal is played by a
// small service on a private bus of the test's own.
#include "platform/qt/desktop_file_dialogs.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "gui_app.h"
#include "tests/platform/env_guard.h"

namespace platform {
namespace {

// The facts are, in order, the theme the user set, whether there is a display, whether Qt's portal
// theme is installed, and the version of the portal's file chooser, 0 for none. Folder choosing
// starts at version 3, so 2 is the nearest version that must fail. An empty result leaves the
// choice to Qt.
TEST(FileDialogThemeTest, ThePortalOnlyWhenItCanChooseFoldersAndNobodyChoseATheme) {
  struct Case {
    const char* what;
    FileDialogFacts facts;
    std::string want;
  };
  const Case cases[] = {
      {"a portal with folder choosing", {"", true, true, 3}, "xdgdesktopportal"},
      {"a newer portal", {"", true, true, 4}, "xdgdesktopportal"},
      {"an old portal: files only", {"", true, true, 2}, ""},
      {"no portal on the bus", {"", true, true, 0}, ""},
      {"the user chose a theme", {"gtk3", true, true, 3}, ""},
      {"no display: no dialogs at all", {"", false, true, 3}, ""},
      {"Qt's portal theme not installed", {"", true, false, 3}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FileDialogTheme(c.facts), c.want) << c.what;
}

// A private session bus: a dbus-daemon with no services to start, so only what the test
// runs is on it.
class PrivateBus {
 public:
  // Failure shows only as an empty address(), so a test must check that before it relies on the
  // bus.
  explicit PrivateBus(const QString& dir) {
    // The socket must be called "bus": that is the name looked for in XDG_RUNTIME_DIR when no bus
    // address is set, and one test finds it that way.
    const QString socket = dir + "/bus";
    const QString config = dir + "/bus.conf";
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) return;
    // The policy lets any client own any name, which FakePortal needs in order to take the
    // portal's.
    file.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                       "Configuration 1.0//EN\" "
                       "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                       "<busconfig><type>session</type><listen>unix:path=%1</listen>"
                       "<auth>EXTERNAL</auth><policy context=\"default\">"
                       "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                       "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                   .arg(socket)
                   .toUtf8());
    // Closing writes out the buffered text before the daemon reads the file.
    file.close();
    daemon_.start("dbus-daemon", {"--nofork", "--config-file=" + config});
    if (!daemon_.waitForStarted(30000)) return;
    // waitForStarted only says that the process runs. The socket appears later, once the daemon
    // listens, and the address is given out only then.
    if (QTest::qWaitFor([&] { return QFileInfo::exists(socket); }, 30000))
      address_ = "unix:path=" + socket.toStdString();
  }
  ~PrivateBus() {
    daemon_.kill();
    daemon_.waitForFinished(30000);
  }
  const std::string& address() const { return address_; }

 private:
  QProcess daemon_;
  std::string address_;
};

// Plays org.freedesktop.portal.Desktop: answers the file chooser's version, or never
// answers at all (a portal that hangs).
class FakePortal {
 public:
  // The portal gets a thread and a main context of its own because the probe blocks the test's
  // thread while it waits for the answer. The constructor returns once registration has been
  // tried; registered() tells whether it worked.
  FakePortal(const std::string& address, unsigned version, bool answers)
      : version_(version), answers_(answers) {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    // Lives on the constructor's stack, which is fine because the constructor waits for it and the
    // thread does not touch it after setting it. Setting it also makes registered_ visible to the
    // test's thread.
    std::atomic<bool> ready{false};
    thread_ = std::thread([this, address, &ready] {
      // GDBus delivers an object's calls to the context that is the thread's default when the
      // object is registered, so this must come before Register().
      g_main_context_push_thread_default(context_);
      Register(address);
      ready = true;
      g_main_loop_run(loop_);
      g_main_context_pop_thread_default(context_);
    });
    while (!ready) std::this_thread::yield();
  }
  ~FakePortal() {
    g_main_loop_quit(loop_);
    // After the join nothing else uses held_ or bus_, so the rest can be released without a lock.
    thread_.join();
    for (GDBusMethodInvocation* held : held_) g_object_unref(held);
    if (bus_) {
      g_dbus_connection_close_sync(bus_, nullptr, nullptr);
      g_object_unref(bus_);
    }
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
  }
  bool registered() const { return registered_; }

 private:
  static void OnCall(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                     const gchar* method, GVariant*, GDBusMethodInvocation* invocation,
                     gpointer self_ptr) {
    auto* self = static_cast<FakePortal*>(self_ptr);
    if (!self->answers_) {
      // The extra reference keeps the call open with no reply, so the caller sees a portal that
      // hangs and not one that reports an error.
      self->held_.push_back(static_cast<GDBusMethodInvocation*>(g_object_ref(invocation)));
      return;
    }
    if (std::string(method) != "Get") {
      g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                 "only Get");
      return;
    }
    // A property read through Get comes back wrapped in a variant, hence "(v)" around the number.
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(v)", g_variant_new_uint32(self->version_)));
  }

  void Register(const std::string& address) {
    bus_ = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!bus_) return;
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
        "<node><interface name='org.freedesktop.DBus.Properties'><method name='Get'>"
        "<arg type='s' direction='in'/><arg type='s' direction='in'/>"
        "<arg type='v' direction='out'/></method></interface></node>",
        nullptr);
    static const GDBusInterfaceVTable vtable = {&FakePortal::OnCall, nullptr, nullptr, {}};
    // The object is in place before the name is requested, so nobody can find the portal by name
    // and meet a missing object.
    const guint id =
        g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop",
                                          node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* reply = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 0u),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 30000, nullptr, nullptr);
    if (reply) g_variant_unref(reply);
    registered_ = id != 0 && reply != nullptr;
  }

  unsigned version_;
  bool answers_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  std::vector<GDBusMethodInvocation*> held_;
  bool registered_ = false;
  std::thread thread_;
};

class PortalProbeTest : public ::testing::Test {
 protected:
  // The real session must not leak in: a desktop with a running portal would otherwise answer the
  // probe and change the results.
  void SetUp() override {
    test_support::EnsureGuiApp();
    ASSERT_TRUE(dir_.isValid());
    // Nothing of the real session: no bus address, a runtime folder without a bus.
    env_.Set("DBUS_SESSION_BUS_ADDRESS", nullptr);
    env_.Set("XDG_RUNTIME_DIR", dir_.path().toStdString());
  }
  QTemporaryDir dir_;
  filestest::EnvGuard env_;
};

TEST_F(PortalProbeTest, NoSessionBusMeansNoPortal) {
  EXPECT_EQ(PortalFileChooserVersion(30000), 0u);
}

TEST_F(PortalProbeTest, ABusWithoutPortalMeansNoPortal) {
  PrivateBus bus(dir_.path());
  ASSERT_FALSE(bus.address().empty());
  env_.Set("DBUS_SESSION_BUS_ADDRESS", bus.address());
  EXPECT_EQ(PortalFileChooserVersion(30000), 0u);
}

// DBUS_SESSION_BUS_ADDRESS stays unset here, so the only way to the portal is the socket in the
// runtime folder.
TEST_F(PortalProbeTest, TheBusInTheRuntimeFolderIsFoundWithoutAnAddress) {
  PrivateBus bus(dir_.path());
  ASSERT_FALSE(bus.address().empty());
  FakePortal portal(bus.address(), 3, true);
  ASSERT_TRUE(portal.registered());
  EXPECT_EQ(PortalFileChooserVersion(30000), 3u);
}

TEST_F(PortalProbeTest, APortalThatNeverAnswersCostsOnlyTheProbesLimit) {
  PrivateBus bus(dir_.path());
  ASSERT_FALSE(bus.address().empty());
  env_.Set("DBUS_SESSION_BUS_ADDRESS", bus.address());
  FakePortal portal(bus.address(), 3, false);
  ASSERT_TRUE(portal.registered());
  // The portal is on the bus but stays silent, so only the limit can end the call. 300
  // milliseconds keep the test short, where the other tests allow 30 seconds for an answer they
  // expect.
  EXPECT_EQ(PortalFileChooserVersion(300), 0u);
}

TEST_F(PortalProbeTest, TheProgramsAskForThePortalThemeOnlyWhenThePortalCanChooseFolders) {
  const QString plugin =
      QLibraryInfo::path(QLibraryInfo::PluginsPath) + "/platformthemes/libqxdgdesktopportal.so";
  if (!QFileInfo::exists(plugin)) GTEST_SKIP() << "Qt's portal theme is not installed";
  PrivateBus bus(dir_.path());
  ASSERT_FALSE(bus.address().empty());
  env_.Set("DBUS_SESSION_BUS_ADDRESS", bus.address());
  // Together with the unset QT_QPA_PLATFORM this makes the environment look like one with a
  // display, whatever the tests themselves run on.
  env_.Set("DISPLAY", ":99");
  env_.Set("QT_QPA_PLATFORM", nullptr);
  struct Case {
    unsigned version;
    const char* theme;  // what the programs ask Qt for, nullptr for nothing
  };
  // Version 3 is the first that can choose folders and 2 the last that cannot.
  const Case cases[] = {{3, "xdgdesktopportal"}, {2, nullptr}};
  for (const Case& c : cases) {
    // The round before may have set the variable, and a theme already there counts as the user's
    // own choice, so each round has to start without one.
    env_.Set("QT_QPA_PLATFORMTHEME", nullptr);
    // Made anew in each round: the destructor closes the connection, which gives the portal's name
    // back to the bus for the next one.
    FakePortal portal(bus.address(), c.version, true);
    ASSERT_TRUE(portal.registered());
    UseDesktopFileDialogs();
    const char* theme = std::getenv("QT_QPA_PLATFORMTHEME");
    if (c.theme) {
      EXPECT_STREQ(theme, c.theme) << "version " << c.version;
    } else {
      EXPECT_EQ(theme, nullptr) << "version " << c.version;
    }
  }
  // Headless, the bus is not even asked.
  env_.Set("QT_QPA_PLATFORMTHEME", nullptr);
  env_.Set("QT_QPA_PLATFORM", "offscreen");
  // This portal would qualify, so the missing theme can only come from the offscreen platform.
  FakePortal portal(bus.address(), 3, true);
  UseDesktopFileDialogs();
  EXPECT_EQ(std::getenv("QT_QPA_PLATFORMTHEME"), nullptr);
}

}  // namespace
}  // namespace platform
