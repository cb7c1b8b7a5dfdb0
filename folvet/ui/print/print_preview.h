// The print preview: one sheet of a view's document on its paper, drawn when it is on
// screen by the same routine that draws the window and the printed page, so neither the
// time to show it nor the memory it takes grows with the document. Steps from sheet to
// sheet; its print button closes it and asks for the print command (Folvet's own print
// path). The view and the printing object are borrowed; the dialog is modal.
#pragma once

#include <QDialog>
#include <functional>

#include "folvet/print/job_printer.h"

    class QLabel;
class QPainter;
class QPushButton;

namespace folvet {

class CFolvetView;
class PreviewSheet;

class CPrintPreviewDlg : public QDialog {
  Q_OBJECT
 public:
  // `draw` draws sheet `page` (from 0) with a painter whose origin is the printable
  // area's top-left corner at the paper's real size (the painter scales it to fit);
  // `sheets` is the number of sheets (at least 1).
  using DrawSheetFn = std::function<void(QPainter& painter, int page)>;
  CPrintPreviewDlg(const PaperPoints& layout, int sheets, DrawSheetFn draw, QWidget* parent);

  int page() const { return page_; }  // the sheet shown, from 0
  int sheets() const { return sheets_; }
  void SetPage(int page);
  void Next() { SetPage(page_ + 1); }
  void Previous() { SetPage(page_ - 1); }
  // Whether the user asked to print (the dialog is closed then).
  bool print_requested() const { return print_requested_; }
  // Sheets drawn since the dialog was made (each paint draws the one on screen).
  int sheets_drawn() const;
  QPushButton* print_button() const { return print_; }
  QPushButton* next_button() const { return next_; }
  QPushButton* previous_button() const { return previous_; }
  QWidget* sheet_widget() const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Update();

  int sheets_;
  int page_ = 0;
  bool print_requested_ = false;
  PreviewSheet* sheet_;
  QLabel* page_label_;
  QPushButton* print_;
  QPushButton* next_;
  QPushButton* previous_;
};

}  // namespace folvet
