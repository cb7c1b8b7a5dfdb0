// Qt's own dialogs as Folvet and setup open them, in a Japanese run: no text of theirs
// may stay English. Each dialog is built offscreen and its whole widget tree walked
// (hidden parts too: the print dialog's options, the folder type in the file list).
// A process of its own, because the Japanese translators stay installed once in.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "gui_app.h"
#include "platform/qt/qt_translations.h"

namespace platform {
namespace {

void InstallJapaneseOnce() {
  test_support::EnsureGuiApp();
  static bool done = false;
  if (!done) InstallQtTranslations(true);
  done = true;
}

// Words of Latin letters a Japanese interface shows as they are.
bool AllowedWord(const QString& word) {
  static const QStringList allowed = {"OK", "PDF"};
  return allowed.contains(word);
}

// The English words of a text ("" when it has none): runs of two or more Latin letters.
QString EnglishIn(const QString& text) {
  static const QRegularExpression word("[A-Za-z]{2,}");
  QStringList found;
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const QString w = it.next().captured();
    if (!AllowedWord(w)) found << w;
  }
  return found.join(' ');
}

// Widgets that show the printer's own data, not Qt's texts: the printer's make and model
// and its location (the print dialog), and the driver's options in the language of its
// PPD (the properties dialog's "Advanced" page).
QList<QWidget*> PrinterData(QWidget* dialog) {
  QList<QWidget*> data;
  for (auto* label : dialog->findChildren<QLabel*>()) {
    if (label->objectName() == "type" || label->objectName() == "location") data << label;
  }
  const QString advanced = QCoreApplication::translate("QPrintPropertiesWidget", "Advanced");
  for (auto* tabs : dialog->findChildren<QTabWidget*>()) {
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabText(i) != advanced) continue;
      data << tabs->widget(i);
      data << tabs->widget(i)->findChildren<QWidget*>();
    }
  }
  return data;
}

// Every text of the dialog a user can read: its title, labels, buttons, group and tab
// titles, column headers and tool tips. Combo boxes and lists hold data (printers, paper
// sizes, folders) and are left out, except for the column headers of their views.
QStringList EnglishTexts(QWidget* dialog) {
  QStringList bad;
  auto check = [&bad](QWidget* w, const QString& text) {
    const QString english = EnglishIn(text);
    if (!english.isEmpty()) bad << QString("%1 \"%2\"").arg(w->metaObject()->className(), text);
  };
  check(dialog, dialog->windowTitle());
  QList<QWidget*> widgets = dialog->findChildren<QWidget*>();
  widgets << dialog;
  const QList<QWidget*> data = PrinterData(dialog);
  for (QWidget* w : widgets) {
    if (data.contains(w)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) check(w, label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w)) check(w, button->text());
    if (auto* group = qobject_cast<QGroupBox*>(w)) check(w, group->title());
    if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
      for (int i = 0; i < tabs->count(); ++i) check(w, tabs->tabText(i));
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
      for (int c = 0; c < view->model()->columnCount(); ++c)
        check(w, view->model()->headerData(c, Qt::Horizontal).toString());
    }
    check(w, w->toolTip());
  }
  return bad;
}

// Walks the dialog once it is shown and its children are laid out.
QStringList ShownEnglishTexts(QWidget& dialog) {
  dialog.show();
  QCoreApplication::processEvents();
  const QStringList bad = EnglishTexts(&dialog);
  dialog.hide();
  return bad;
}

TEST(QtDialogTextsTest, TheTableFillsTheGapsOfDebiansCatalogue) {
  InstallJapaneseOnce();
  // The texts the issue found English, now through Qt's own lookup.
  struct Case {
    const char* context;
    const char* source;
    const char* disambiguation;
  };
  const Case cases[] = {
      {"QAbstractFileIconProvider", "Folder", "All other platforms"},
      {"QPrintSettingsOutput", "Pages", nullptr},
      {"QPrintPropertiesWidget", "Advanced", nullptr},
      {"QPrintSettingsOutput", "Double Sided Printing", nullptr},
      {"QPrintDialog", "Invalid Pages Definition", nullptr},
  };
  for (const Case& c : cases) {
    const QString text = QCoreApplication::translate(c.context, c.source, c.disambiguation);
    EXPECT_TRUE(EnglishIn(text).isEmpty())
        << c.context << " " << c.source << " -> " << text.toStdString();
  }
  // Debian's catalogue still answers what it knows: ours never shadows it.
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "&Open"), QString("開く(&O)"));
}

TEST(QtDialogTextsTest, FileDialogsSpeakJapaneseAlsoInTheirFileList) {
  InstallJapaneseOnce();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  struct Case {
    const char* what;
    QFileDialog::FileMode mode;
    QFileDialog::AcceptMode accept;
  };
  const Case cases[] = {
      {"open", QFileDialog::ExistingFile, QFileDialog::AcceptOpen},
      {"folder", QFileDialog::Directory, QFileDialog::AcceptOpen},
      {"print to file", QFileDialog::AnyFile, QFileDialog::AcceptSave},
  };
  for (const Case& c : cases) {
    QFileDialog dialog(nullptr, "t", dir.path());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(c.mode);
    dialog.setAcceptMode(c.accept);
    dialog.setViewMode(QFileDialog::Detail);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(ShownEnglishTexts(dialog), QStringList()) << c.what;
    // The type column of a folder ("Folder" stayed English).
    const QModelIndex sub = model->index(QDir(dir.path()).filePath("sub"));
    ASSERT_TRUE(sub.isValid()) << c.what;
    QString type;
    // The list is read on a thread of the model's: wait for the folder's row.
    (void)QTest::qWaitFor(
        [&] {
          type = model->data(sub.siblingAtColumn(2)).toString();
          return !type.isEmpty();
        },
        30000);
    EXPECT_FALSE(type.isEmpty()) << c.what;
    EXPECT_EQ(EnglishIn(type), "") << c.what << ": " << type.toStdString();
  }
}

// The print dialog as the print command opens it, on the built-in PDF printer.
void SetUpAsThePrintCommand(QPrintDialog& dialog) {
  dialog.setMinMax(1, 9);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
}

TEST(QtDialogTextsTest, PrintPageSetupAndFontDialogsSpeakJapanese) {
  InstallJapaneseOnce();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  {
    QPrintDialog dialog(&printer);
    SetUpAsThePrintCommand(dialog);
    EXPECT_EQ(ShownEnglishTexts(dialog), QStringList()) << "print dialog";
  }
  {
    QPageSetupDialog dialog(&printer);
    EXPECT_EQ(ShownEnglishTexts(dialog), QStringList()) << "page setup";
  }
  {
    QFontDialog dialog;
    dialog.setOptions(QFontDialog::ScalableFonts | QFontDialog::DontUseNativeDialog);
    EXPECT_EQ(ShownEnglishTexts(dialog), QStringList()) << "font dialog";
  }
}

// The English texts of the modal dialog that `open` shows (walked from inside its own
// event loop, then closed); nullopt when none opened.
std::optional<QStringList> EnglishTextsOfModal(QWidget& owner, const std::function<void()>& open) {
  std::optional<QStringList> bad;
  QTimer walker;
  QObject::connect(&walker, &QTimer::timeout, [&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = qobject_cast<QDialog*>(w);
      if (d && d != &owner && d->isVisible()) {
        bad = EnglishTexts(d);
        d->reject();
      }
    }
  });
  walker.start(10);
  open();
  walker.stop();
  return bad;
}

TEST(QtDialogTextsTest, ThePrintDialogsPropertiesAndMessagesSpeakJapanese) {
  InstallJapaneseOnce();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  QPrintDialog dialog(&printer);
  SetUpAsThePrintCommand(dialog);
  dialog.show();
  QCoreApplication::processEvents();
  QAbstractButton* properties = nullptr;
  QAbstractButton* pages = nullptr;
  QLineEdit* page_list = nullptr;
  for (auto* b : dialog.findChildren<QAbstractButton*>()) {
    if (b->objectName() == "properties") properties = b;
    if (b->objectName() == "pagesRadioButton") pages = b;
  }
  for (auto* e : dialog.findChildren<QLineEdit*>())
    if (e->objectName() == "pagesLineEdit") page_list = e;
  ASSERT_NE(properties, nullptr);
  ASSERT_TRUE(properties->isEnabled());
  const auto in_properties = EnglishTextsOfModal(dialog, [&] { properties->click(); });
  ASSERT_TRUE(in_properties.has_value());
  EXPECT_EQ(*in_properties, QStringList()) << "properties";

  // A page list that is no list: Qt's print dialog says so in a message box. Qt offers
  // page lists only when a CUPS server answers (scripts/test runs a private one).
  ASSERT_NE(pages, nullptr);
  ASSERT_NE(page_list, nullptr);
  if (!pages->isEnabled()) GTEST_SKIP() << "no page lists without a CUPS server";
  pages->click();
  page_list->setText("9-3-");
  const auto in_message = EnglishTextsOfModal(dialog, [&] { dialog.accept(); });
  ASSERT_TRUE(in_message.has_value());
  EXPECT_EQ(*in_message, QStringList()) << "page list message";
}

TEST(QtDialogTextsTest, MessageBoxButtonsSpeakJapanese) {
  InstallJapaneseOnce();
  QMessageBox box(QMessageBox::Question, "c", "t",
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(ShownEnglishTexts(box), QStringList());
}

}  // namespace
}  // namespace platform
