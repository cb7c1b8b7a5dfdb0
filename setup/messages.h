// Every text setup shows, in English and Japanese. The language is chosen once from
// the locale (LC_ALL, else LC_MESSAGES, else LANG: Japanese when it begins with "ja");
// tests pin it with SetLanguageOverride. The table itself is data in messages.cpp.
#pragma once

#include <optional>
#include <string>

namespace setup {

enum class Language { kEnglish, kJapanese };

enum class Msg {
  // Dialog labels (English labels replace the Japanese template labels).
  kLabelFolder,       // 1013
  kLabelMenu,         // 1004
  kLabelShortcut,     // 1006
  kLabelStartup,      // 1005
  kLabelExt,          // 1011
  kLabelSendTo,       // 1012
  kLabelCopy,         // 1009
  kLabelDeleteAfter,  // 1010
  kButtonExecute,     // 1
  kButtonCancel,      // 2
  kButtonReadme,      // 3
  // Status line and state labels of the setup dialog.
  kStatusCopying,
  kStatusSystemSetup,
  kStatusInstallDone,
  kStatusUninstallBegins,
  kStatusDeletingFiles,
  kStatusUninstallDone,
  kLabelInstalled,
  kLabelVersionUp,
  kLabelUninstall,
  kGroupInstaller,
  kBrowseInstallTitle,
  kBrowseMenuTitleHead,  // followed by the quoted menu name and kBrowseMenuTitleTail
  kBrowseMenuTitleTail,
  kDefaultCaption,  // setup dialog caption without [Setup] Name
  // Restart questions.
  kRebootAfterUninstall,
  kRebootAfterReplace,
  // Copy step.
  kOverwriteHead,
  kOverwriteTail,
  kCopyFailedHead,
  kCopyFailedTail,
  // Shortcuts.
  kMenuFailedCaption,
  // Uninstall leftovers.
  kLeftoverCaption,
  kLeftoverHeadNotDeleted,
  kLeftoverHeadAfterReboot,
  // ReadMe dialog.
  kReadmeCaption,
  kReadmeAgree,
  kReadmeCancel,
  kReadmeEnd,
  // Running programs and library entry points.
  kLoadFailedHead,
  kLibraryMissingHead,
  kEntryMissingHead,
  kExecuteFailed,
  // Installations and uninstalls that cannot go on or did not finish.
  kFolderNotFull,
  kFolderNotWritable,
  kSetupIniNotWritable,
  kLogNotWritten,
  kStatusInstallFailed,
  kStatusUninstallFailed,
  kUsage,
  kNoSetupIni,
  kCount  // not a message
};

// The language picked from the environment (or the override).
Language CurrentLanguage();
// Language from explicit locale variables (empty = unset), by the rule above.
Language LanguageFromLocale(const std::string& lc_all, const std::string& lc_messages,
                            const std::string& lang);
// nullopt returns to the locale rule.
void SetLanguageOverride(std::optional<Language> language);

// The text in the current language, or in the one asked for.
const std::string& Text(Msg id);
const std::string& Text(Msg id, Language language);

}  // namespace setup
