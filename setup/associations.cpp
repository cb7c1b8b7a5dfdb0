#include "setup/associations.h"

#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/strings.h"
#include "setup/desktop_assoc.h"

namespace setup {

namespace {

using platform::EqualNoCase;
using platform::RegRoot;

// A registry key name: not empty and no separator, so an entry can never reach a key
// other than the one it names.
bool IsKeyName(const std::string& name) {
  return !name.empty() && name.find('\\') == std::string::npos;
}

struct Association {
  std::string ext, kind, icon, icon_no, verb, verb2, command;
  int force = 0;
};

Association ReadAssociation(const SetupIni& ini, const std::string& section) {
  Association a;
  a.ext = ini.GetString(section, "Ext", "", kExtLimit);
  a.kind = ini.GetString(section, "Kind");
  a.icon = ini.GetString(section, "Icon");
  a.icon_no = ini.GetString(section, "IconNo");
  a.verb = ini.GetString(section, "Verb", "", kExtLimit);
  a.verb2 = ini.GetString(section, "Verb2", "", kExtLimit);
  a.command = ini.GetString(section, "Command");
  a.force = ini.GetInt(section, "Force", 0);
  return a;
}

// The association as the desktop is told of it; nullopt when there is nothing to run.
std::optional<DesktopAssociation> DesktopSide(const Association& a, const DataExpander& expand) {
  if (!IsKeyName(a.ext) || !IsKeyName(a.kind) || a.command.empty()) return std::nullopt;
  DesktopAssociation d;
  d.ext = a.ext;
  d.kind = a.kind;
  d.verb = IsKeyName(a.verb) ? a.verb : std::string();
  d.verb2 = IsKeyName(a.verb2) ? a.verb2 : std::string();
  d.command = DesktopAssociationCommand(a.command, expand);
  if (!a.icon.empty()) d.icon = expand ? expand(a.icon) : a.icon;
  d.force = a.force != 0;
  return d;
}

void ApplyAssociation(platform::Registry& registry, const SetupIni& ini, Association a, bool create,
                      const DataExpander& expand) {
  // Without a usable extension and type name there is nothing this entry may touch.
  if (!IsKeyName(a.ext) || !IsKeyName(a.kind)) return;
  if (!IsKeyName(a.verb)) a.verb.clear();
  if (!IsKeyName(a.verb2)) a.verb2.clear();

  bool kept_type = false;
  platform::RegValue current;
  if (registry.QueryValue(RegRoot::kClassesRoot, a.ext, "", &current) == platform::RegStatus::kOk &&
      current.type == platform::RegType::kString && !EqualNoCase(current.data, a.kind)) {
    if (a.force != 0) {
      if (create) {
        registry.SetValue(RegRoot::kClassesRoot, a.ext,
                          platform::RegValue::String("Old Name", current.data));
      }
    } else {
      // The other file type stays in charge; this package only adds its second verb.
      kept_type = true;
      a.kind = current.data;
      a.verb = a.verb2;
      if (!IsKeyName(a.kind)) return;
    }
  }

  if (!kept_type) {
    if (create) {
      ini.MarkOptionCreated("Ext");
    } else {
      ini.MarkOptionRemoved("Ext");
    }
    if (create) {
      SetRegPath(registry, a.ext + "\\", a.kind);
      SetRegPath(registry, a.kind + "\\", a.kind);
    } else {
      platform::RegValue old_name;
      if (registry.QueryValue(RegRoot::kClassesRoot, a.ext, "Old Name", &old_name) ==
              platform::RegStatus::kOk &&
          old_name.type == platform::RegType::kString) {
        registry.SetValue(RegRoot::kClassesRoot, a.ext,
                          platform::RegValue::String("", old_name.data));
        registry.DeleteValue(RegRoot::kClassesRoot, a.ext, "Old Name");
      } else {
        DeleteRegPath(registry, a.ext + "\\");
      }
    }

    if (!a.icon.empty()) {
      if (create) {
        std::string icon = expand ? expand(a.icon) : a.icon;
        if (!a.icon_no.empty()) icon += "," + a.icon_no;
        SetRegPath(registry, a.kind + "\\DefaultIcon\\", icon);
      } else {
        DeleteRegPath(registry, a.kind + "\\DefaultIcon\\");
      }
    }
  }

  if (a.verb.empty()) return;
  if (create) {
    if (a.command.empty()) return;
    SetRegPath(registry, a.kind + "\\shell\\" + a.verb + "\\command\\",
               ExpandAssociationCommand(a.command, expand));
  } else if (kept_type) {
    DeleteRegTree(registry, RegRoot::kClassesRoot, a.kind + "\\shell", a.verb);
  } else {
    DeleteRegTree(registry, RegRoot::kClassesRoot, "", a.kind);
  }
}

}  // namespace

namespace {

// The program of a command line, resolved, and the rest after it as written (a quoted
// program's rest begins with what followed the closing quote mark).
std::pair<std::string, std::string> SplitAssociationCommand(const std::string& command,
                                                            const DataExpander& expand,
                                                            bool* quoted) {
  auto resolve = [&](const std::string& program) { return expand ? expand(program) : program; };
  *quoted = !command.empty() && command[0] == '"';
  if (*quoted) {
    std::size_t close = command.find('"', 1);
    std::string program =
        command.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    std::string rest = close == std::string::npos ? std::string() : command.substr(close + 1);
    return {resolve(program), rest};
  }
  std::size_t blank = command.find_first_of(" \t");
  std::string program = command.substr(0, blank);
  std::string rest = blank == std::string::npos ? std::string() : command.substr(blank + 1);
  return {resolve(program), rest};
}

}  // namespace

std::string ExpandAssociationCommand(const std::string& command, const DataExpander& expand) {
  bool quoted = false;
  auto [program, rest] = SplitAssociationCommand(command, expand, &quoted);
  if (quoted) return "\"" + program + "\"" + rest;
  return program + " " + rest;
}

std::string DesktopAssociationCommand(const std::string& command, const DataExpander& expand) {
  bool quoted = false;
  auto [program, rest] = SplitAssociationCommand(command, expand, &quoted);
  // The desktop splits Exec at blanks: the program is quoted whatever form it was
  // written in, so an install folder with a blank still names one program.
  if (quoted) return "\"" + program + "\"" + rest;
  return "\"" + program + "\" " + rest;
}

void MakeAssociations(StepContext& context, bool create) {
  const std::string base = context.InstallFolder();
  const DataExpander expand = [&](const std::string& entry) {
    return ExpandPathPrefix(context.paths(), entry, base, true);
  };
  // The desktop side is undone from its log first, so installing again never stacks
  // entries and removing takes away exactly what was made. On a version-up the log of
  // the installed Setup.ini goes too: the new one replaces that file.
  const DesktopPlaces places = DesktopPlaces::FromFolders(context.folders);
  RemoveDesktopAssociations(places, context.env, context.ini);
  const std::string install_text = context.dialog.InstallFolderText();
  if (create && !install_text.empty()) {
    const SetupIni installed(JoinPath(ToSlashes(install_text), "Setup.ini"));
    if (installed.path() != context.ini.path()) {
      RemoveDesktopAssociations(places, context.env, installed);
    }
  }
  std::vector<DesktopAssociation> desktop;
  for (int n = 0;; ++n) {
    Association a = ReadAssociation(context.ini, "Ext" + std::to_string(n));
    if (a.ext.empty()) break;
    ApplyAssociation(context.registry, context.ini, a, create, expand);
    if (create) {
      if (auto d = DesktopSide(a, expand)) desktop.push_back(*d);
    }
  }
  context.registry.Flush(RegRoot::kClassesRoot);
  if (create) AddDesktopAssociations(places, context.env, context.ini, desktop);
}

}  // namespace setup
