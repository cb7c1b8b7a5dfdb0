// File associations as the Linux desktop sees them: besides the registry entries, an
// association setup makes binds the extension's MIME type to a desktop entry running the
// verb's command, through the user's mimeapps.list. What is created is logged in the
// working Setup.ini ([DesktopAssociations]) so that removal undoes exactly that.
//
// MIME types come from shared-mime-info's globs2 files, read here directly so this
// library stays free of Qt. Helper programs (update-mime-database,
// update-desktop-database) run through the Env, never through a shell.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/env.h"
#include "setup/paths.h"
#include "setup/setup_ini.h"

namespace setup {

// The folders the desktop reads associations from.
struct DesktopPlaces {
  std::string data_home;               // $XDG_DATA_HOME: applications/, mime/
  std::string config_home;             // $XDG_CONFIG_HOME: mimeapps.list
  std::vector<std::string> data_dirs;  // $XDG_DATA_DIRS, most important first

  // data_home and config_home from `folders`; data_dirs from the environment.
  static DesktopPlaces FromFolders(const SystemFolders& folders);

  std::string ApplicationsFolder() const { return data_home + "/applications"; }
  std::string MimeFolder() const { return data_home + "/mime"; }
  std::string MimeAppsList() const { return config_home + "/mimeapps.list"; }
};

// The MIME type the globs2 texts give a file "x<ext>". Texts come most important first
// (the user's data folder, then the system's); the highest weight wins, ties go to the
// more important file, and "__NOGLOBS__" in a file hides a type's globs in later ones.
// Empty when no glob matches.
std::string MimeTypeFromGlobs(const std::vector<std::string>& globs2_texts, const std::string& ext);
// The same over the globs2 files of `places`.
std::string FindMimeType(const DesktopPlaces& places, const std::string& ext);

// "application/x-<kind>" with the kind lowered and reduced to the characters a MIME
// subtype allows.
std::string NewMimeTypeName(const std::string& kind);
// A shared-mime-info package declaring `mime` for "*<ext>".
std::string MimePackageXml(const std::string& mime, const std::string& ext,
                           const std::string& comment);

// Desktop file id (with ".desktop") of the entry for one association's verb: only
// letters, digits, "-", "_" and "." survive; other bytes become "_XX" in hex.
std::string AssociationDesktopId(const std::string& kind, const std::string& verb);

// The Exec value for an association command line (already expanded): "%1" and "%L"
// become the file field code %f, which is appended when the command has none.
std::string AssociationExec(const std::string& command);

struct DesktopAssociation {
  std::string ext;      // ".txt"
  std::string kind;     // the package's own file type name ([ExtN] Kind)
  std::string verb;     // [ExtN] Verb
  std::string verb2;    // [ExtN] Verb2: the verb when another type keeps the extension
  std::string command;  // expanded command line of the verb
  std::string icon;     // expanded icon file; empty: none
  bool force = false;   // take the extension over
};

// The text of the desktop entry for `a` handling `mime` under the display name `name`.
std::string RenderAssociationEntry(const DesktopAssociation& a, const std::string& name,
                                   const std::string& mime);

// mimeapps.list editing. Lists are ";"-separated desktop ids; every line, comment and
// byte we do not own stays as it was, so removing what we added gives back the file.
// Adds `id` to the list of `mime` in `group` (at the front with `first`), adding the key
// or the group when absent. Sets *group_added when the group had to be created.
std::string MimeAppsAdd(const std::string& text, const std::string& group, const std::string& mime,
                        const std::string& id, bool first, bool* group_added);
// Removes `id` from the list of `mime` in `group`; a list left empty loses its line, and
// with `drop_empty_group` a group left without keys loses its header.
std::string MimeAppsRemove(const std::string& text, const std::string& group,
                           const std::string& mime, const std::string& id, bool drop_empty_group);
// The list of `mime` in `group`, nullopt when absent.
std::optional<std::string> MimeAppsValue(const std::string& text, const std::string& group,
                                         const std::string& mime);

// Log section of the working Setup.ini.
extern const char kDesktopLogSection[];

// Makes the desktop side of each association and logs it. With a known MIME type and no
// `force` the extension stays with its programs: Verb2 names our entry, which is only
// added, and where the user's list names no default for the type the handler the desktop
// chose before is written as the default, so our added entry never becomes it (the
// desktop would take the first added entry). Otherwise Verb names it; `force` also makes
// it the default. An extension no type
// knows gets application/x-<kind> declared in the user's MIME database.
void AddDesktopAssociations(const DesktopPlaces& places, platform::Env& env, const SetupIni& ini,
                            const std::vector<DesktopAssociation>& associations);

// Undoes everything the log records and empties the log.
void RemoveDesktopAssociations(const DesktopPlaces& places, platform::Env& env,
                               const SetupIni& ini);

// update-desktop-database on a folder of desktop entries, so menus and handlers show
// changes at once; nothing when the tool is not installed or the folder is missing.
void RefreshDesktopDatabase(platform::Env& env, const std::string& applications_folder);

}  // namespace setup
