// The built folvet program for black-box tests, and the private world a run sees: HOME,
// the XDG folders and the runtime folder inside the test's own folder, the registry in
// its "registry" folder and temporary files where the test says. Callers add what their
// run needs (a PDF folder, a display platform) to the environment returned.
#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace test_support {

inline constexpr char kFolvetProgram[] = FOLVET_BINARY_DIR "/folvet/folvet";

inline QString PrivateRegistryFolder(const QString& home) {
  return home + "/registry";
}

inline QProcessEnvironment PrivateFolvetEnvironment(const QString& home, const QString& tmp) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home);
  env.insert("XDG_CONFIG_HOME", home + "/.config");
  env.insert("XDG_DATA_HOME", home + "/.local/share");
  env.insert("XDG_RUNTIME_DIR", home);
  env.insert("REGISTRY_HOME", PrivateRegistryFolder(home));
  env.insert("TMPDIR", tmp);
  return env;
}

}  // namespace test_support
