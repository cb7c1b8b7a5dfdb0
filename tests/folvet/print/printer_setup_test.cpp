// The font and printer commands and the hand-over of a set's printer to print dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "folvet/ui/dialogs/printer_setup_dialog.h"

#include "folvet/ui/main_frame.h"
#include "print_test_support.h"

namespace folvet {
namespace {

using print_testing::PrintFixture;

constexpr int ID_FONT = 32772;
constexpr int ID_PRINTER = 32773;

// Each test gets a fresh application started on the A4Port set. The set in memory is read through
// m_dlgDeviceSet, the saved one through Stored, so a test can tell a change that was only made
// from one that was also saved.
class PrinterSetupTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(f.Start({"/A4Port"})); }
  std::string Stored(const std::string& value) {
    return f.app->profile().GetString(std::string(kDeviceSetSection) + "\\A4Port", value, "");
  }
  // Runs the font command with the dialog answered by `answer` (nullptr: Cancel).
  bool FontCommand(std::function<void(QFontDialog&)> answer) {
    // The answer is captured by value because the handler stays in f.dialogs after this method has
    // returned. A failed ASSERT leaves only the handler, so a dialog of another type is neither
    // accepted nor rejected and the command still returns to the test.
    f.dialogs.exec = [answer](QDialog& shown) {
      auto* dlg = qobject_cast<QFontDialog*>(&shown);
      ASSERT_NE(dlg, nullptr);
      if (answer) {
        answer(*dlg);
        dlg->accept();
      } else {
        dlg->reject();
      }
    };
    return f.app->RunSettingsCommand(ID_FONT, f.app->m_pMainWnd);
  }
  PrintFixture f;
};

TEST_F(PrinterSetupTest, FontCancelChangesNothing) {
  const std::string before = Stored("Font");
  // Two empty strings would compare equal below and prove nothing.
  ASSERT_FALSE(before.empty());
  EXPECT_FALSE(FontCommand(nullptr));
  EXPECT_EQ(Stored("Font"), before);
}

TEST_F(PrinterSetupTest, ChosenFontIsKeptWholeAndSaved) {
  // A copy, because the command changes the set itself; a reference would show the new font on
  // both sides of the character set check.
  const platform::LogFont before = f.app->m_dlgDeviceSet.Set().Font;
  EXPECT_TRUE(FontCommand([](QFontDialog& dlg) {
    QFont font("DejaVu Serif");
    font.setPointSize(14);
    font.setBold(true);
    font.setItalic(true);
    font.setUnderline(true);
    dlg.setCurrentFont(font);
  }));
  const platform::LogFont& now = f.app->m_dlgDeviceSet.Set().Font;
  // A negative lfHeight is a character height without the leading, and here it is the point size
  // with its sign turned: 14 points give -14.
  EXPECT_EQ(now.lfHeight, -14);
  EXPECT_EQ(now.lfWeight, 700);
  EXPECT_EQ(now.lfItalic, 1);
  EXPECT_EQ(now.lfUnderline, 1);
  EXPECT_EQ(now.lfFaceName, "DejaVu Serif");
  EXPECT_EQ(now.lfCharSet, before.lfCharSet) << "what the dialog does not show is kept";
  const std::string stored = Stored("Font");
  EXPECT_NE(stored.find("DejaVu Serif"), std::string::npos) << stored;
  EXPECT_NE(stored.find("700"), std::string::npos) << stored;
}

// The IPA faces have no bold or italic style file, so the style list offers neither: the
// dialog's boxes must, and a stored emphasis must survive opening the dialog and OK.
TEST_F(PrinterSetupTest, BoldAndItalicAreOfferedForFacesWithoutSuchStyles) {
  // Ticks boxes but never clears them, so false means "leave as it is". The boxes are found by
  // object name, which the program's dialog code has to keep. isVisibleTo asks whether a box would
  // appear if the dialog were shown, so it works although the dialog never is.
  auto check = [](QFontDialog& dlg, bool bold, bool italic) {
    auto* bold_box = dlg.findChild<QCheckBox*>("bold");
    auto* italic_box = dlg.findChild<QCheckBox*>("italic");
    ASSERT_NE(bold_box, nullptr);
    ASSERT_NE(italic_box, nullptr);
    EXPECT_TRUE(bold_box->isVisibleTo(&dlg));
    if (bold) bold_box->setChecked(true);
    if (italic) italic_box->setChecked(true);
  };
  EXPECT_TRUE(FontCommand([&](QFontDialog& dlg) {
    dlg.setCurrentFont(QFont("IPAGothic", 11));
    check(dlg, true, true);
  }));
  const platform::LogFont& now = f.app->m_dlgDeviceSet.Set().Font;
  EXPECT_EQ(now.lfWeight, 700);
  EXPECT_EQ(now.lfItalic, 1);

  // The second run only reads the boxes and accepts, so whatever emphasis is in the set afterwards
  // came through the dialog unchanged.
  bool bold_shown = false, italic_shown = false;
  EXPECT_TRUE(FontCommand([&](QFontDialog& dlg) {
    bold_shown = dlg.findChild<QCheckBox*>("bold")->isChecked();
    italic_shown = dlg.findChild<QCheckBox*>("italic")->isChecked();
  }));
  EXPECT_TRUE(bold_shown);
  EXPECT_TRUE(italic_shown);
  EXPECT_EQ(f.app->m_dlgDeviceSet.Set().Font.lfWeight, 700) << "OK kept the stored emphasis";
  EXPECT_EQ(f.app->m_dlgDeviceSet.Set().Font.lfItalic, 1);
}

TEST_F(PrinterSetupTest, UnchangedSubstitutedFamilyKeepsTheStoredName) {
  platform::LogFont lf;
  lf.lfHeight = -11;
  lf.lfFaceName = "ＭＳ ゴシック";
  // The font shown may carry the name of a substitute family. Since the family was not changed,
  // converting back with the old record as the base has to return the stored name, not the
  // substitute's.
  const QFont shown = LogFontToDialogFont(lf);
  EXPECT_EQ(shown.pointSize(), 11);
  EXPECT_EQ(DialogFontToLogFont(shown, lf).lfFaceName, "ＭＳ ゴシック");
}

TEST_F(PrinterSetupTest, PreparePrintDialogCopiesTheSetsPrinter) {
  CDeviceSet set;
  set.Driver = "Drv12345";
  set.Device = "dev";
  set.Output = "ipp:/";
  DevModeFields fields;
  fields.printer_name = "dev";
  set.DevMode = BuildDevMode(fields) + "trailing bytes past the block";
  PrintDlgData data = PreparePrintDialog(set);
  ASSERT_TRUE(data.hDevNames);
  // A header of 8 bytes, then each name with its closing zero: 8 + 1, 3 + 1 and 5 + 1, which makes
  // 27.
  EXPECT_EQ(data.hDevNames->size(), 8u + 9 + 4 + 6);
  ASSERT_TRUE(data.hDevMode);
  EXPECT_EQ(data.hDevMode->size(), kDevModeBaseSize) << "exactly the block's own bytes";

  // An empty output name allows no names block, and bytes that are no device mode are not passed
  // on; both handles stay empty instead of holding something a dialog could misread.
  set.Output.clear();
  set.DevMode = std::string("garbage");
  data = PreparePrintDialog(set);
  EXPECT_FALSE(data.hDevNames);
  EXPECT_FALSE(data.hDevMode);
}

TEST_F(PrinterSetupTest, LandscapePaperMeasuresAgainAndSaves) {
  // A reference to the set the command works on, so the sizes read after the command are the new
  // ones.
  CDeviceSet& set = f.app->m_dlgDeviceSet.Set();
  f.app->m_dlgDeviceSet.UpdatePageSize();
  ASSERT_EQ(set.Device, kPdfPrinterName);
  // A4 is 210 by 297 mm; the printable area is 10 mm less each way. Landscape has to swap the two
  // numbers.
  ASSERT_EQ(set.HorzSize, 200);
  ASSERT_EQ(set.VertSize, 287);
  f.dialogs.printer = [](const PrintDlgData& data) -> std::optional<PrinterIdentity> {
    auto names = ParseDevNames(data.hDevNames.value_or(""));
    EXPECT_TRUE(names && names->device == kPdfPrinterName) << "opens on the set's printer";
    PrinterIdentity p = PdfPrinterIdentity();
    // Starts from the printer's own fields and changes the orientation alone, so the paper stays
    // A4 and a new size can only come from the turn.
    DevModeFields fields = *ParseDevMode(*p.DevMode);
    fields.orientation = kLandscape;
    p.DevMode = BuildDevMode(fields);
    return p;
  };
  EXPECT_TRUE(f.app->RunSettingsCommand(ID_PRINTER, f.app->m_pMainWnd));
  EXPECT_EQ(set.HorzSize, 287);
  EXPECT_EQ(set.VertSize, 200);
  // The default of 0 is what an unsaved value would read as, so 1 shows that the command wrote the
  // set.
  EXPECT_EQ(f.app->profile().GetInt(std::string(kDeviceSetSection) + "\\A4Port", "PrinterInit", 0),
            1);
}

TEST_F(PrinterSetupTest, PrinterCommandIsASetUpDialogThatChoosesAndNeverPrints) {
  bool seen = false;
  // The real set-up dialog on what the command hands over, answered here.
  f.dialogs.printer = [&](const PrintDlgData& data) -> std::optional<PrinterIdentity> {
    // Built but never shown or run: the handler works its widgets directly and returns its choice
    // in place of the scripted answer.
    CPrinterSetupDlg real(data, f.printers, nullptr);
    CPrinterSetupDlg* dlg = &real;
    seen = true;
    EXPECT_EQ(dlg->windowTitle().toStdString(), "ﾌﾟﾘﾝﾀの設定") << "titled as the command";
    QStringList buttons;
    for (QPushButton* b : dlg->findChildren<QPushButton*>()) buttons << b->text();
    EXPECT_TRUE(buttons.contains("OK")) << buttons.join(",").toStdString();
    EXPECT_TRUE(buttons.contains("ｷｬﾝｾﾙ"));
    // text() returns the label with its shortcut mark, so the ampersand belongs to the comparison.
    EXPECT_TRUE(buttons.contains("ﾌﾟﾛﾊﾟﾃｨ(&P)..."));
    for (const QString& b : buttons) EXPECT_FALSE(b.contains("印刷")) << b.toStdString();
    EXPECT_TRUE(dlg->findChildren<QLineEdit*>().isEmpty()) << "no output-file field";
    EXPECT_EQ(dlg->printer_box()->currentText().toStdString(), kPdfPrinterName);
    dlg->paper_box()->setCurrentIndex(dlg->paper_box()->findText("A3"));
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so it
    // is sent by hand to have the dialog react as it would to a click.
    emit dlg->paper_box()->activated(dlg->paper_box()->currentIndex());
    dlg->landscape()->setChecked(true);
    dlg->accept();
    return dlg->Chosen();
  };
  EXPECT_TRUE(f.app->RunSettingsCommand(ID_PRINTER, f.app->m_pMainWnd));
  ASSERT_TRUE(seen);
  const CDeviceSet& set = f.app->m_dlgDeviceSet.Set();
  std::optional<DevModeFields> fields = ParseDevMode(set.DevMode.value_or(""));
  ASSERT_TRUE(fields);
  EXPECT_EQ(fields->orientation, kLandscape);
  EXPECT_EQ(fields->paper_size, kPaperA3);
  // A3 on its side is 420 by 297 mm, so the width has to pass 400 while the height stays below the
  // paper's 297. A4 could not reach that width either way round.
  EXPECT_GT(set.HorzSize, 400) << "A3 across, measured again";
  EXPECT_LT(set.VertSize, 297);
  EXPECT_EQ(Stored("Device"), kPdfPrinterName);
}

TEST_F(PrinterSetupTest, PrinterCancelOrNoSettingsSavesNothing) {
  CDeviceSet& set = f.app->m_dlgDeviceSet.Set();
  // Measures first, so the width of 200 checked at the end is a real value that a wrong update
  // would have replaced.
  f.app->m_dlgDeviceSet.UpdatePageSize();
  const std::string device_before = Stored("Device");
  // An empty result stands for Cancel.
  f.dialogs.printer = [](const PrintDlgData&) { return std::optional<PrinterIdentity>(); };
  EXPECT_FALSE(f.app->RunSettingsCommand(ID_PRINTER, f.app->m_pMainWnd));
  f.dialogs.printer = [](const PrintDlgData&) -> std::optional<PrinterIdentity> {
    PrinterIdentity p = PdfPrinterIdentity();
    // A different name, so that saving this printer by mistake would show in the stored device.
    // Without a device mode the choice counts as no choice, and the command returns false as for
    // Cancel.
    p.Device = "other";
    p.DevMode.reset();
    return p;
  };
  EXPECT_FALSE(f.app->RunSettingsCommand(ID_PRINTER, f.app->m_pMainWnd));
  EXPECT_EQ(Stored("Device"), device_before);
  EXPECT_EQ(set.HorzSize, 200);
}

TEST_F(PrinterSetupTest, PageSizeIsMeasuredOncePerPrinter) {
  // A printer system that counts its measurements.
  struct Counting : QtPrinterSystem {
    std::optional<PrintableArea> MeasurePrintableArea(
        const std::string& device, const std::optional<std::string>& devmode) override {
      // Counts and then measures for real, so the size checked at the end is a true one.
      ++count;
      return QtPrinterSystem::MeasurePrintableArea(device, devmode);
    }
    int count = 0;
  } printers;
  // A separate settings object on the same profile, so that only its own measurements reach the
  // counter.
  CDeviceSetDlg sets(f.app->profile(), printers);
  sets.LoadSet("A4Port");
  sets.UpdatePageSize();
  // Nothing has changed since the first call, so this one has to be answered from the size already
  // measured.
  sets.UpdatePageSize();
  EXPECT_EQ(printers.count, 1);
  EXPECT_EQ(sets.Set().HorzSize, 200);
}

TEST_F(PrinterSetupTest, HeadlessFontAndPrinterCommandsActCancelled) {
  // No answer is scripted here: with dialogs unable to wait, both commands have to come back as
  // cancelled by themselves.
  f.dialogs.can_wait = false;
  EXPECT_FALSE(f.app->RunSettingsCommand(ID_FONT, f.app->m_pMainWnd));
  EXPECT_FALSE(f.app->RunSettingsCommand(ID_PRINTER, f.app->m_pMainWnd));
}

}  // namespace
}  // namespace folvet
