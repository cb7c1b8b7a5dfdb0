// The print preview: the sheet on screen drawn on its paper, nothing drawn ahead of
// time, stepping from sheet to sheet, and a print button that prints through Folvet's own
// print command into "<title>.pdf", never over an earlier file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPushButton>

#include "folvet/ui/print/print_preview.h"
#include "print_test_support.h"

namespace folvet {
namespace {

using print_testing::A4SheetsTest;
using print_testing::PdfPages;
using print_testing::PdfText;

// Dark pixels on the paper: text was drawn.
int InkPixels(QWidget* w) {
  // One byte of brightness per pixel, so a row can be read by column below.
  const QImage image = w->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
  int ink = 0;
  for (int y = 0; y < image.height(); ++y) {
    // Rows of a QImage are padded to a multiple of four bytes, so each one is looked up by its
    // number instead of running on from the row before.
    const uchar* row = image.constScanLine(y);
    for (int x = 0; x < image.width(); ++x) ink += row[x] < 100;
  }
  return ink;
}

// sendEvent delivers at once, without an event loop, so the page can be checked on the very next
// line. The event is not taken over by Qt and may live on the stack.
void Key(QWidget& w, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(&w, &press);
}

class Preview : public A4SheetsTest {
 protected:
  CFolvetView* Sheets(int sheets, const std::string& name) {
    std::string text;
    for (int k = 0; k < lps * sheets; ++k) text += "preview line " + std::to_string(k) + "\r\n";
    CFolvetView* view = f.Open(f.Write(name, text));
    EXPECT_EQ(view->GetDocument()->doc().m_nSheets, sheets);
    return view;
  }
};

TEST_F(Preview, DrawsOnlyTheSheetOnScreenAndStepsThroughAll) {
  CFolvetView* view = Sheets(40, "forty.txt");
  // Neither the first sheet nor the last, so a preview that started from the window's sheet or
  // moved it would show.
  view->m_nPage = 7;
  bool ran = false;
  f.dialogs.exec = [&](QDialog& shown) {
    auto& dlg = dynamic_cast<CPrintPreviewDlg&>(shown);
    ran = true;
    EXPECT_EQ(dlg.sheets(), 40);
    EXPECT_EQ(dlg.page(), 0) << "the preview starts on the first sheet";
    EXPECT_GT(InkPixels(dlg.sheet_widget()), 50) << "the first sheet's text is on the paper";
    EXPECT_LE(dlg.sheets_drawn(), 2) << "one sheet a paint, none of the other 39";
    EXPECT_FALSE(dlg.previous_button()->isEnabled());
    EXPECT_TRUE(dlg.next_button()->isEnabled());

    dlg.next_button()->click();
    EXPECT_EQ(dlg.page(), 1);
    // Pages count from 0, so the last of 40 sheets is 39.
    Key(dlg, Qt::Key_End);
    EXPECT_EQ(dlg.page(), 39);
    EXPECT_FALSE(dlg.next_button()->isEnabled());
    Key(dlg, Qt::Key_PageDown);
    EXPECT_EQ(dlg.page(), 39) << "nothing past the last sheet";
    Key(dlg, Qt::Key_PageUp);
    EXPECT_EQ(dlg.page(), 38);
    Key(dlg, Qt::Key_Home);
    EXPECT_EQ(dlg.page(), 0);
    dlg.reject();
  };
  f.printing().OnFilePrintPreview(*view);
  // Without this the test would pass with none of the checks above made, had the dialog not been
  // shown.
  EXPECT_TRUE(ran);
  EXPECT_EQ(view->m_nPage, 7) << "the window's sheet is left as it was";
  EXPECT_TRUE(f.Pdfs().empty()) << "closing prints nothing";
}

TEST_F(Preview, PrintButtonPrintsThroughTheApplicationsPrintCommand) {
  CFolvetView* view = Sheets(3, "memo.txt");
  int print_dialogs = 0;
  f.dialogs.print_job = [&](PrintDlgData& data, PrintInfo& info) {
    ++print_dialogs;
    EXPECT_EQ(info.nMaxPage, 3);
    // The application's selection: at first the default printer, the built-in one.
    auto names = ParseDevNames(data.hDevNames.value_or(""));
    EXPECT_TRUE(names && names->device == kPdfPrinterName);
    return true;
  };
  f.dialogs.exec = [](QDialog& dlg) {
    dynamic_cast<CPrintPreviewDlg&>(dlg).print_button()->click();
  };
  f.printing().OnFilePrintPreview(*view);
  // The second run finds memo.txt.pdf in the folder and has to take the next free name.
  f.printing().OnFilePrintPreview(*view);
  EXPECT_EQ(print_dialogs, 2);
  const std::string first = f.pdf_dir.filePath("memo.txt.pdf").toStdString();
  const std::string second = f.pdf_dir.filePath("memo.txt (2).pdf").toStdString();
  // Sorted by name: the space in "memo.txt (2).pdf" comes before the dot in "memo.txt.pdf", so the
  // later file is listed first.
  EXPECT_EQ(f.Pdfs(), (std::vector<std::string>{second, first}));
  EXPECT_EQ(PdfPages(first), 3);
  EXPECT_NE(PdfText(first).find("preview line 0"), std::string::npos);
}

}  // namespace
}  // namespace folvet
