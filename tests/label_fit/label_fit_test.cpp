// Every dialog of both programs (setup's in Japanese and English), shown offscreen with
// the interface font and the texts it opens with: each text must fit its control as the
// style draws it and every control must lie inside its dialog; in dialogs built from a
// template no two controls may cover each other unless their template places overlap
// (a frame and what it frames, an edit and its arrows). CTest runs this program at
// scale 1 and again with QT_SCALE_FACTOR=2.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "folvet/print/print_job.h"
#include "folvet/ui/dialogs/about_dialog.h"
#include "folvet/ui/dialogs/layout_dialog.h"
#include "folvet/ui/dialogs/printer_setup.h"
#include "folvet/ui/dialogs/printer_setup_dialog.h"
#include "folvet/ui/print/printers.h"
#include "folvet/ui/print/printing.h"
#include "platform/qt/dialog_template.h"
#include "platform/qt/interface_font.h"
#include "setup/messages.h"
#include "setup/qt/readme_dialog.h"
#include "setup/qt/setup_dialog.h"
#include "tests/folvet/ui/ui_test_support.h"
#include "tests/setup/ui/ui_env.h"

namespace {

using platform::DialogControl;
using platform::TemplateDialog;

// Qt's line edits keep 2 pixels of their contents rectangle free on each side and need
// one more for the cursor after the text.
constexpr int kLineEditSides = 2 * 2 + 1;

// What a control shows of its text: a mnemonic's "&" is not drawn.
QString Shown(const QString& text, bool mnemonic) {
  if (!mnemonic) return text;
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    // Skips the "&" and lets the next line append the character after it, so "Save && &Quit" comes
    // out as "Save & Quit". A lone "&" at the very end has nothing to mark and is kept.
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    out += text[i];
  }
  return out;
}

// Names a control in a failure message by class, object name and text. The four widget classes are
// unrelated, so at most one cast succeeds and one text is added.
std::string Describe(QWidget* w) {
  std::ostringstream out;
  out << w->metaObject()->className() << " " << w->objectName().toStdString();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) out << " \"" << b->text().toStdString() << "\"";
  if (auto* l = qobject_cast<QLabel*>(w)) out << " \"" << l->text().toStdString() << "\"";
  if (auto* g = qobject_cast<QGroupBox*>(w)) out << " \"" << g->title().toStdString() << "\"";
  if (auto* e = qobject_cast<QLineEdit*>(w)) out << " \"" << e->text().toStdString() << "\"";
  return out.str();
}

// The room a control has for its text as the style lays it out, and the text's width
// (nullopt for controls without a text of their own).
struct Room {
  // Pixels the text needs. This is a width in some entries and a height in others, so it must be
  // compared only with the room of the same entry.
  int text = 0;
  int room = 0;
};

// Each entry is a separate comparison for Faults, and an empty result means there is no text to
// measure. The options are filled by hand because initFrom() copies only what any widget has, such
// as rectangle, font metrics and state, not the fields of a particular control.
std::vector<Room> RoomsOf(QWidget* w) {
  QStyle* style = w->style();
  const QFontMetrics fm = w->fontMetrics();
  auto width = [&fm](const QString& s) { return fm.horizontalAdvance(s); };
  if (auto* label = qobject_cast<QLabel*>(w)) {
    if (!label->pixmap().isNull() || label->text().isEmpty()) return {};
    const QRect r = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                   -label->margin(), -label->margin());
    // A wrapped label can grow downwards, so its height at the present width is what counts.
    // heightForWidth() already includes the label's margins, hence the comparison with the full
    // height instead of r.
    if (label->wordWrap()) return {{label->heightForWidth(label->width()), label->height()}};
    // QLabel treats "&" as a mnemonic only when it has a buddy. Without one the character is drawn
    // and takes up width.
    return {{width(Shown(label->text(), label->buddy() != nullptr)), r.width()},
            {fm.height(), r.height()}};
  }
  if (auto* button = qobject_cast<QPushButton*>(w)) {
    QStyleOptionButton opt;
    opt.initFrom(button);
    // A style may reserve a border for the default indicator around auto-default buttons. Without
    // this flag the contents rectangle could come out wider than the one the button really has.
    if (button->autoDefault()) opt.features |= QStyleOptionButton::AutoDefaultButton;
    const QRect r = style->subElementRect(QStyle::SE_PushButtonContents, &opt, button);
    return {{width(Shown(button->text(), true)), r.width()}};
  }
  if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    QStyleOptionButton opt;
    opt.initFrom(button);
    opt.text = button->text();
    // The contents rectangle leaves out the indicator and its spacing, so only the space beside
    // the box or circle counts as room.
    const QRect r = style->subElementRect(
        qobject_cast<QCheckBox*>(w) ? QStyle::SE_CheckBoxContents : QStyle::SE_RadioButtonContents,
        &opt, button);
    return {{width(Shown(button->text(), true)), r.width()}, {fm.height(), button->height()}};
  }
  if (auto* box = qobject_cast<QGroupBox*>(w)) {
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.textAlignment = box->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label =
        style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
    // The title's indent counts too, so its right edge is compared with the whole box.
    // QRect::right() is the last pixel inside: a title at 9 that is 50 wide has right() 58 and
    // needs 59.
    return {{label.right() + 1, box->width()}};
  }
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    // An editable combo box owns a line edit that findChildren() also returns. It is measured in
    // the combo box branch below, and measuring it here as well would report one fault twice.
    if (qobject_cast<QComboBox*>(edit->parentWidget())) return {};  // with its combo box
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth = edit->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QMargins m = edit->textMargins();
    // With a contents rectangle 100 wide and no text margins, 100 - 5 leaves 95 pixels for the
    // text.
    const int room = style->subElementRect(QStyle::SE_LineEditContents, &opt, edit).width() -
                     m.left() - m.right() - kLineEditSides;
    // The placeholder is measured even while the edit holds text, since it appears once the edit
    // is emptied.
    return {{width(edit->text()), room}, {width(edit->placeholderText()), room}};
  }
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    int room = 0;
    if (combo->lineEdit()) {
      room = combo->lineEdit()->width() - kLineEditSides;
    } else {
      QStyleOptionComboBox opt;
      opt.initFrom(combo);
      room = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo)
                 .width();
    }
    // The current text is measured apart from the items because an editable combo box can hold
    // text that is not in its list. The items follow, as the user may choose any of them.
    std::vector<Room> rooms = {{width(combo->currentText()), room}};
    for (int i = 0; i < combo->count(); ++i) rooms.push_back({width(combo->itemText(i)), room});
    return rooms;
  }
  return {};
}

// geometry() is relative to the direct parent, so a control nested in another widget has to be
// mapped before it can be compared with the dialog's rectangle.
QRect InDialog(QWidget* w, QWidget* dialog) {
  return QRect(w->mapTo(dialog, QPoint(0, 0)), w->size());
}

// Everything a user could not read or reach in the dialog as it is now.
std::vector<std::string> Faults(QDialog& dialog) {
  std::vector<std::string> faults;
  for (QWidget* w : dialog.findChildren<QWidget*>()) {
    // isVisibleTo() skips controls that are hidden themselves or through a parent, such as the
    // buttons SetupProgress hides.
    if (!w->isVisibleTo(&dialog) || qobject_cast<QDialog*>(w)) continue;
    for (const Room& r : RoomsOf(w)) {
      if (r.text > r.room) {
        faults.push_back(Describe(w) + ": needs " + std::to_string(r.text) + ", has " +
                         std::to_string(r.room));
      }
    }
    if (!dialog.rect().contains(InDialog(w, &dialog))) faults.push_back(Describe(w) + ": outside");
  }
  // The overlap check needs the template's places as a reference. Other dialogs are done after the
  // text and position checks.
  auto* built = qobject_cast<TemplateDialog*>(&dialog);
  if (!built) return faults;
  const std::vector<DialogControl>& controls = built->dialog_template().controls;
  const std::vector<QWidget*>& widgets = built->widgets();
  auto units = [](const DialogControl& c) { return QRect(c.x, c.y, c.cx, c.cy); };
  // widgets[i] must be the control made from controls[i], as the two lists are read by the same
  // index. Starting j at i + 1 visits each pair once.
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    for (std::size_t j = i + 1; j < widgets.size(); ++j) {
      if (!widgets[i]->isVisibleTo(&dialog) || !widgets[j]->isVisibleTo(&dialog)) continue;
      // Template units are compared only with each other, never with pixels. Controls that merely
      // touch do not intersect: x 0 with width 10 covers 0 to 9, and a neighbour at x 10 starts
      // after it.
      if (units(controls[i]).intersects(units(controls[j]))) continue;
      if (widgets[i]->geometry().intersects(widgets[j]->geometry())) {
        faults.push_back(Describe(widgets[i]) + " covers " + Describe(widgets[j]));
      }
    }
  }
  return faults;
}

// One dialog as a user first sees it; `check` is called while it is shown.
struct Case {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits and
  // underscores.
  std::string name;
  // Builds the dialog, shows it and calls `check` before the dialog is destroyed. The test fails
  // if `check` is not called.
  std::function<void(const std::function<void(QDialog&)>& check)> show;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

void Check(QDialog& dialog, const std::function<void(QDialog&)>& check) {
  dialog.show();
  // show() does not block, and layout and style events may still be queued. They are handled here
  // so that the final geometry is measured.
  QCoreApplication::processEvents();
  check(dialog);
  dialog.hide();
}

void UseLanguage(setup::Language language) {
  setup::SetLanguageOverride(language);
}

const char kAllOffered[] =
    "[Setup]\nName=Demo\n[Root]\nName=Demo\n"
    "[Check]\nMenu=1\nDesktop=1\nStartup=1\nExt=1\nSend=1\nCopy=1\nDel=1\n";

// The ini file is written before the dialog is built, and `then` changes the dialog before it is
// shown and measured. `world` is declared first so that it outlives the dialog using its hooks.
void ShowSetup(const std::string& ini, const std::function<void(setup::SetupDialog&)>& then,
               const std::function<void(QDialog&)>& check) {
  setup_ui_test::UiWorld world;
  world.WriteIni(ini);
  setup::SetupDialog dialog(world.Run(), world.hooks);
  then(dialog);
  Check(dialog, check);
}

void ShowReadme(const std::string& ini, const std::function<void(QDialog&)>& check) {
  setup_ui_test::UiWorld world;
  setup_test::WriteText(world.package + "/ReadMe.txt", "A ReadMe text.\n");
  world.WriteIni(ini);
  setup::StepContext ctx = world.Context();
  setup::ReadmeDialog dialog(ctx, -1);
  Check(dialog, check);
}

// Called while the tests are registered, before SetUpTestSuite has made the application, so the
// list holds functions and no widgets. It has 5 Folvet cases and 5 setup cases in each of two
// languages, 15 in all.
std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"FolvetAbout",
       [](auto check) {
         folvet::CAboutDlg dialog(nullptr);
         Check(dialog, check);
       }},
      {"FolvetLayoutDefault",
       [](auto check) {
         folvet::testing::AppFixture f;
         // A failed ASSERT leaves only this lambda. `check` is then never called, which the test
         // notices through `checked`.
         ASSERT_TRUE(f.Start());
         folvet::CLayoutDialog dialog(f.app->m_dlgDeviceSet, f.app->profile(), f.dialogs);
         Check(dialog, check);
       }},
      {"FolvetLayoutNarrowed",
       [](auto check) {
         folvet::testing::AppFixture f;
         ASSERT_TRUE(f.Start({"/A4PortSmall"}));
         folvet::CLayoutDialog dialog(f.app->m_dlgDeviceSet, f.app->profile(), f.dialogs);
         // The longer of the two grid lines, over two lines of the label.
         dialog.ControlAs<QLineEdit>(folvet::IDC_SPACE_LEFT)->setText("500");
         Check(dialog, check);
       }},
      {"FolvetPrinterSetup",
       [](auto check) {
         folvet::testing::AppFixture f;
         ASSERT_TRUE(f.Start());
         folvet::QtPrinterSystem printers;
         folvet::CPrinterSetupDlg dialog(folvet::PreparePrintDialog(f.app->m_dlgDeviceSet.Set()),
                                         printers, nullptr);
         Check(dialog, check);
       }},
      {"FolvetPrintProgress",
       [](auto check) {
         bool abort = false;
         folvet::CPrintProgressDlg dialog(nullptr, abort);
         dialog.m_strDocument = folvet::ProgressDocumentLine("報告書.txt");
         dialog.m_strPrinter = folvet::ProgressPrinterLine("Folvet PDF");
         dialog.UpdateData();
         Check(dialog, check);
       }},
  };
  for (setup::Language language : {setup::Language::kJapanese, setup::Language::kEnglish}) {
    const std::string suffix = language == setup::Language::kJapanese ? "Ja" : "En";
    // `cases` is captured by reference because it is used during this call only. The stored
    // function keeps its own copies of `language` and `show`, since it runs long after the loop
    // has ended.
    auto add = [&cases, language, suffix](const char* name, auto show) {
      cases.push_back({name + suffix, [language, show](auto check) {
                         // The language is set when the case runs. Set in the loop instead, the
                         // last one, English, would be in force for the Japanese cases too.
                         UseLanguage(language);
                         show(check);
                       }});
    };
    add("SetupOpening", [](auto check) {
      ShowSetup(
          kAllOffered, [](auto&) {}, check);
    });
    add("SetupProgress", [](auto check) {
      ShowSetup(
          kAllOffered,
          [](setup::SetupDialog& d) {
            // While the steps run: the buttons are gone and the status line speaks.
            for (setup::ControlId id : {setup::ControlId::kExecute, setup::ControlId::kCancel,
                                        setup::ControlId::kReadme, setup::ControlId::kBrowseFolder})
              d.Hide(id);
            // Chosen when the case runs, after UseLanguage, because the longest message may differ
            // between languages. On a tie the earlier message stays.
            std::string longest;
            for (setup::Msg m :
                 {setup::Msg::kStatusCopying, setup::Msg::kStatusSystemSetup,
                  setup::Msg::kStatusUninstallBegins, setup::Msg::kStatusDeletingFiles,
                  setup::Msg::kStatusUninstallDone, setup::Msg::kStatusInstallFailed,
                  setup::Msg::kStatusUninstallFailed})
              if (setup::Text(m).size() > longest.size()) longest = setup::Text(m);
            d.SetStatus(longest);
          },
          check);
    });
    add("SetupUninstall", [](auto check) {
      setup_ui_test::UiWorld world;
      // The ini text needs this path, which is known only once the world exists, so the case
      // cannot go through ShowSetup with a fixed text. The file listed under [CopiedFile] is
      // really created.
      const std::string installed = world.root + "/apps/Demo";
      setup_test::WriteText(installed + "/a.txt", "payload");
      world.WriteIni("[Setup]\nName=Demo\nAuto=1\n[Root]\nName=Demo\nNamed=" + installed +
                     "\n[CopiedFile]\n0=" + installed +
                     "/a.txt\nCount=1\n[Check]\nMenu=1\nCopy=0\nDel=1\n");
      setup::SetupDialog dialog(world.Run(), world.hooks);
      Check(dialog, check);
    });
    add("ReadmeText", [](auto check) { ShowReadme("[Readme]\nFile=ReadMe.txt\n", check); });
    add("ReadmeAgreement",
        [](auto check) { ShowReadme("[Readme]\nFile=ReadMe.txt\n[Go]\nAgree=1\n", check); });
  }
  return cases;
}

class LabelFitTest : public ::testing::TestWithParam<Case> {
 protected:
  // Runs once before the first case. The application must exist before a font is set or a widget
  // is built.
  static void SetUpTestSuite() {
    test_support::FolvetTestApp();
    platform::UseInterfaceFont();
  }
  // The last setup case leaves its language set, so the override is cleared for whatever runs
  // later in this process.
  static void TearDownTestSuite() { setup::SetLanguageOverride(std::nullopt); }
};

TEST_P(LabelFitTest, EveryTextFitsAndNothingCoversAnything) {
  bool checked = false;
  GetParam().show([&checked](QDialog& dialog) {
    checked = true;
    // ADD_FAILURE does not stop the test, so one run lists all faults found in the dialog.
    for (const std::string& fault : Faults(dialog)) ADD_FAILURE() << fault;
  });
  EXPECT_TRUE(checked);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, LabelFitTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });

// The second run must really be at twice the scale, or it proves nothing.
TEST(LabelFitScale, RunsAtTheScaleItWasStartedWith) {
  // Qt reads QT_SCALE_FACTOR when the application object is made, and there is no primary screen
  // before that.
  test_support::FolvetTestApp();
  const char* factor = std::getenv("QT_SCALE_FACTOR");
  // An unset or empty variable counts as scale 1, and "2" gives 2.0. Text that is not a number
  // gives 0, which no screen matches, so the test fails.
  const double expected = factor && *factor ? std::atof(factor) : 1.0;
  // Fatal on purpose, as the next line dereferences the pointer.
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  EXPECT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), expected);
}

}  // namespace
