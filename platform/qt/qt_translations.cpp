#include "platform/qt/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <cstring>

namespace platform {

namespace {

struct QtText {
  const char* context;
  const char* source;
  const char* japanese;
};

// Texts that Qt 6 shows in the dialogs we open and that qtbase_ja of Debian 12 does not
// translate: most moved to new contexts in Qt 6 (the file type "Folder"), or came with the
// duplex and page range parts of the print dialog and their messages. Found by opening each dialog
// in a Japanese run with a translator that logs every text nobody answered.
constexpr QtText kJapaneseTexts[] = {
    {"QAbstractFileIconProvider", "Folder", "フォルダ"},
    {"QAbstractFileIconProvider", "Drive", "ドライブ"},
    {"QPrintPropertiesWidget", "Advanced", "詳細設定"},
    {"QPrintPropertiesWidget", "There are conflicts in some options. Please fix them.",
     "設定の一部が競合しています。修正してください。"},
    {"QPrintDialog", "Invalid Pages Definition", "ページ指定が正しくありません"},
    {"QPrintDialog",
     "%1 does not follow the correct syntax. Please use ',' to separate ranges and pages, '-' "
     "to define ranges and make sure ranges do not intersect with each other.",
     "%1 は正しい書式ではありません。ページと範囲は ',' で区切り、範囲は '-' でつなぎ、範囲どうしが"
     "重ならないようにしてください。"},
    {"QPrintDialog", "Duplex Settings Conflicts", "両面印刷の設定の競合"},
    {"QPrintDialog", "There are conflicts in duplex settings. Do you want to fix them?",
     "両面印刷の設定が競合しています。修正しますか?"},
    {"QPrintSettingsOutput", "Pages", "ページ指定"},
    {"QPrintSettingsOutput", "Double Sided Printing", "両面印刷"},
    {"QPrintSettingsOutput", "Off", "しない"},
    {"QPrintSettingsOutput", "Long side binding", "長辺綴じ"},
    {"QPrintSettingsOutput", "Short side binding", "短辺綴じ"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers "
     "separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "印刷するページまたは範囲をカンマで区切って指定します。範囲は 2 つの番号をハイフンで"
     "つなぎます。例: 3,5-7,9 はページ 3、5、6、7、9 を印刷します。"},
};

// Answers from the table above; asked only when the catalogues installed after it have
// no text (Qt asks the last installed translator first).
class SupplementaryTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;
  QString translate(const char* context, const char* source, const char*, int) const override {
    return SupplementaryJapaneseText(context, source);
  }
  bool isEmpty() const override { return false; }
};

}  // namespace

QString SupplementaryJapaneseText(const char* context, const char* source) {
  if (!context || !source) return QString();
  for (const QtText& text : kJapaneseTexts) {
    if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, source) == 0)
      return QString::fromUtf8(text.japanese);
  }
  return QString();
}

void InstallQtTranslations(bool japanese) {
  QCoreApplication* app = QCoreApplication::instance();
  if (!japanese || !app) return;
  QCoreApplication::installTranslator(new SupplementaryTranslator(app));
  auto* catalogue = new QTranslator(app);
  if (catalogue->load("qtbase_ja", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(catalogue);
  else
    delete catalogue;
}

}  // namespace platform
