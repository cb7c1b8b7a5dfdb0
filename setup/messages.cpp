/*
 * Holds the English and Japanese user texts and picks one by message id and language. The ids
 * serve directly as array indexes, which two compile-time checks on the table make possible. The
 * first lookup of a valid id copies the table into strings that live as long as the program, so
 * Text can hand out references. Without an explicit language, the override decides, then the
 * locale variables of the environment.
 */
#include "setup/messages.h"

#include <cstdlib>
#include <string_view>

namespace setup {
namespace {

// Plain pointers to literals keep the table a compile-time constant, which the checks below need
// in order to read it.
struct Entry {
  Msg id;
  const char* english;
  const char* japanese;
};

// One row per message; the order follows the enum, which TextTable() checks once.
constexpr Entry kTable[] = {
    {Msg::kLabelFolder, "&Folder to install...", "(&F)インストール先"},
    {Msg::kLabelMenu, "&Menu", "(&M)メニューに登録"},
    {Msg::kLabelShortcut, "Short&Cut", "(&C)ショートカットを作成"},
    {Msg::kLabelStartup, "&Startup", "(&S)スタートアップに登録"},
    {Msg::kLabelExt, "Relate to &Ext.", "(&E)関連付けを行う"},
    {Msg::kLabelSendTo, "Send &To", "(&T)「送る」に登録する"},
    {Msg::kLabelCopy, "Co&py", "(&P)コピー"},
    {Msg::kLabelDeleteAfter, "&Delete after...", "(&D)終了後に削除"},
    {Msg::kButtonExecute, "OK", "実行"},
    {Msg::kButtonCancel, "Cancel", "中止"},
    {Msg::kButtonReadme, "Readme", "説明を読む"},
    {Msg::kStatusCopying, "Copying files...", "ファイルをコピーしています．"},
    {Msg::kStatusSystemSetup, "System setup...", "システムの設定をしています．"},
    {Msg::kStatusInstallDone, "Completed.", "終了しました．"},
    {Msg::kStatusUninstallBegins, "Unsetup system...", "システムの設定を削除しています．"},
    {Msg::kStatusDeletingFiles, "Deleting files...", "ファイルを削除しています．"},
    {Msg::kStatusUninstallDone, "Uninstall completed.", "アンインストールは終了しました"},
    {Msg::kLabelInstalled, "Installed", "インストール済です．"},
    {Msg::kLabelVersionUp, "&Folder to version up", "(&F)バージョンアップ先"},
    {Msg::kLabelUninstall, "Uninstall", "アンインストール"},
    {Msg::kGroupInstaller, "Installer", "インストーラー"},
    {Msg::kBrowseInstallTitle, "Install to...", "ｲﾝｽﾄｰﾙ先の指定"},
    {Msg::kBrowseMenuTitleHead, "Where ", "ﾒﾆｭｰ "},
    {Msg::kBrowseMenuTitleTail, " is ?", " の作成位置"},
    {Msg::kDefaultCaption, "Install", "Install"},
    {Msg::kRebootAfterUninstall, "Some files will delete\nafter reboot.\n\nReboot now?",
     "いくつかのファイルは\n再起動後に削除されます\n\n今すぐ再起動しますか？"},
    {Msg::kRebootAfterReplace, "Some files will be enabled\nafter reboot.\n\nReboot now?",
     "いくつかのファイルは\n再起動後に有効になります\n\n今すぐ再起動しますか？"},
    {Msg::kOverwriteHead, "New file exist...\r\n\r\n",
     "以下のファイルは新しいものが存在します．\r\n\r\n"},
    {Msg::kOverwriteTail, "\r\nOverwrite?", "\r\n上書きしますか？"},
    {Msg::kCopyFailedHead, "Could not copy these...\r\n\r\n",
     "以下のファイルはコピーできませんでした\r\n\r\n"},
    {Msg::kCopyFailedTail, "\r\nContinue...", "\r\n処理は継続します"},
    {Msg::kMenuFailedCaption, "Could not make menu.", "メニューを作成できませんでした"},
    {Msg::kLeftoverCaption, "Delete files and folders", "ファイル・フォルダの削除"},
    {Msg::kLeftoverHeadNotDeleted, "Could not delete these...\n\n",
     "次のものは削除されませんでした．\n\n"},
    {Msg::kLeftoverHeadAfterReboot, "These will delete after reboot.\n\n",
     "次のものは再起動後に削除されます．\n\n"},
    {Msg::kReadmeCaption, "ReadMe", "ReadMe"},
    {Msg::kReadmeAgree, "I &agree.", "(&A) 同意します"},
    {Msg::kReadmeCancel, "&Cancel", "(&C) 中止"},
    {Msg::kReadmeEnd, "&End readme", "説明終了(&E)"},
    {Msg::kLoadFailedHead, "Could not load library.\n\n", "ライブラリをロードできませんでした\n\n"},
    {Msg::kLibraryMissingHead, "Here is not library.\n\n", "ライブラリがありません\n\n"},
    {Msg::kEntryMissingHead, "Could not find entry.\n\n",
     "エントリポイントを見つけられませんでした\n\n"},
    {Msg::kExecuteFailed, "Could not execute.", "実行を失敗しました"},
    {Msg::kFolderNotFull,
     "Please give the install folder as a full path (beginning with / or ~/):\n\n",
     "インストール先はフルパス（/ か ~/ で始まるパス）で指定してください：\n\n"},
    {Msg::kFolderNotWritable, "Cannot install into this folder:\n\n",
     "このフォルダにはインストールできません：\n\n"},
    {Msg::kSetupIniNotWritable,
     "Setup.ini cannot be written, so nothing was installed. Copy the package to a folder "
     "you can write to and run setup there:\n\n",
     "Setup.ini に書き込めないため、インストールしませんでした．書き込めるフォルダに"
     "パッケージをコピーして、そこで setup を実行してください：\n\n"},
    {Msg::kLogNotWritten,
     "The install log could not be written into Setup.ini (is the disk full?), so the "
     "installation was not registered:\n\n",
     "インストールの記録を Setup.ini に書き込めなかったため（ディスクがいっぱいですか？）、"
     "インストールを登録しませんでした：\n\n"},
    {Msg::kStatusInstallFailed, "Installation failed.", "インストールできませんでした．"},
    {Msg::kStatusUninstallFailed, "Uninstall failed.", "アンインストールできませんでした．"},
    {Msg::kUsage,
     "Usage: setup [uninstall]\n"
     "setup installs the package in its own folder as the file Setup.ini beside it\n"
     "describes, and the copy it leaves in the install folder uninstalls it again.\n"
     "  uninstall   (the installed copy) uninstall without asking first\n"
     "  --help, --version\n",
     "使い方: setup [uninstall]\n"
     "setup は、同じフォルダにある Setup.ini の記述に従ってパッケージをインストールします．\n"
     "インストール先に残したコピーがアンインストールを行います．\n"
     "  uninstall   (インストール済のコピー) 確認せずにアンインストールする\n"
     "  --help, --version\n"},
    {Msg::kNoSetupIni,
     "setup installs the package described by the file Setup.ini in its own folder, but "
     "there is no Setup.ini here:\n\n",
     "setup は同じフォルダにある Setup.ini の記述に従ってインストールしますが、"
     "Setup.ini がありません：\n\n"},
};

// Taken from the enum, not from the table, so that the two can be compared. The enumerator kCount
// has to stay last, after the real messages, and has no row itself.
constexpr std::size_t kCount = static_cast<std::size_t>(Msg::kCount);
// A message added to the enum without a row, or a row without an enumerator, stops the build here.
static_assert(sizeof(kTable) / sizeof(kTable[0]) == kCount, "one row per message");

// Compares each row's id with its position. If the rows for kLabelMenu (1) and kLabelShortcut (2)
// were swapped, the row count would still be right but row 1 would hold id 2, and the build would
// fail.
constexpr bool TableInEnumOrder() {
  for (std::size_t i = 0; i < kCount; ++i) {
    if (static_cast<std::size_t>(kTable[i].id) != i) return false;
  }
  return true;
}
static_assert(TableInEnumOrder(), "rows follow the enum order");

// Owns std::string copies of both columns, indexed like the table, because Text returns references
// to std::string and the table holds only character pointers.
struct Strings {
  std::string english[kCount];
  std::string japanese[kCount];
  Strings() {
    for (std::size_t i = 0; i < kCount; ++i) {
      english[i] = kTable[i].english;
      japanese[i] = kTable[i].japanese;
    }
  }
};

// The local static is built on the first call, and the language guarantees that this happens once
// even when several threads arrive together. Being built on demand, it can also serve callers that
// run during static initialisation.
const Strings& TextTable() {
  static const Strings strings;
  return strings;
}

// Returns a reference to the one stored value, so SetLanguageOverride can assign through it. It
// starts empty, which means the environment decides.
std::optional<Language>& Override() {
  static std::optional<Language> language;
  return language;
}

// An unset variable and an empty one both come back as an empty string, which LanguageFromLocale
// skips in the same way.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

}  // namespace

// The first non-empty value decides alone, in the usual locale order. With LC_ALL empty,
// LC_MESSAGES "ja_JP.UTF-8" and LANG "en_US.UTF-8" the result is Japanese; with LC_ALL "C" it is
// English whatever the others say.
Language LanguageFromLocale(const std::string& lc_all, const std::string& lc_messages,
                            const std::string& lang) {
  const std::string& chosen =
      !lc_all.empty() ? lc_all : (!lc_messages.empty() ? lc_messages : lang);
  // Only the first two characters count, in lower case. Taking them from offset 0 works for an
  // empty or shorter string too, which then falls to English.
  return std::string_view(chosen).substr(0, 2) == "ja" ? Language::kJapanese : Language::kEnglish;
}

// Nothing is cached: the environment is read at each call without an override, so a changed
// variable shows in the next text.
Language CurrentLanguage() {
  if (Override()) return *Override();
  return LanguageFromLocale(Env("LC_ALL"), Env("LC_MESSAGES"), Env("LANG"));
}

// Passing nullopt removes the override and gives the choice back to the environment. References
// already handed out keep their old language.
void SetLanguageOverride(std::optional<Language> language) {
  Override() = language;
}

// For example, kButtonCancel is row 9, so Japanese gives japanese[9]. The reference stays valid
// until the program's statics are destroyed, so callers need no copy for ordinary use.
const std::string& Text(Msg id, Language language) {
  std::size_t i = static_cast<std::size_t>(id);
  static const std::string kNone;
  // Covers kCount itself and values cast from outside the enum; a negative one becomes a huge
  // index and is caught as well. The empty string is static because a reference to it is returned.
  if (i >= kCount) return kNone;
  const Strings& t = TextTable();
  return language == Language::kJapanese ? t.japanese[i] : t.english[i];
}

// The language is worked out anew for each call, so a caller that needs several texts in one
// language should ask for it once and pass it in.
const std::string& Text(Msg id) {
  return Text(id, CurrentLanguage());
}

}  // namespace setup
