/*
 * Previews a print job one sheet at a time in a dialog that can also ask for printing.
 * CPrintPreviewDlg holds the current page, and its buttons and keys change it; Update then passes
 * the page to PreviewSheet and refreshes the label and button states. PreviewSheet repaints by
 * scaling the painter to fit the paper and calling the caller's draw function for that page.
 */
#include "folvet/ui/print/print_preview.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

#include "folvet/res/resource.h"
#include "folvet/res/resources.h"

namespace folvet {

// The paper of the sheet on screen, as large as the widget lets it be.
class PreviewSheet : public QWidget {
 public:
  PreviewSheet(const PaperPoints& layout, CPrintPreviewDlg::DrawSheetFn draw, QWidget* parent)
      : QWidget(parent), layout_(layout), draw_(std::move(draw)) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(p);
    setMinimumSize(200, 260);
  }
  void SetPage(int page) {
    page_ = page;
    update();
  }
  int drawn() const { return drawn_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QRectF paper_pt(0, 0, layout_.width, layout_.height);
    const QRectF printable_pt(layout_.printable_left, layout_.printable_top,
                              layout_.printable_width, layout_.printable_height);
    // An empty paper size would make the scale below divide by zero.
    if (paper_pt.isEmpty()) return;
    // Points to this widget's pixels at its real size, then scaled to fit.
    const double px_x = logicalDpiX() / 72.0;
    const double px_y = logicalDpiY() / 72.0;
    const double margin = 12;
    // The tighter direction decides, so the whole sheet fits. Paper of 595 x 842 points at 96 dpi
    // is about 793 x 1123 pixels; in a 600 x 800 widget the ratios are 576 / 793 = 0.73 and 776 /
    // 1123 = 0.69, so 0.69 is used and the spare width is split by the centring.
    const double scale = std::min((width() - 2 * margin) / (paper_pt.width() * px_x),
                                  (height() - 2 * margin) / (paper_pt.height() * px_y));
    // A widget no larger than its two margins leaves no room for paper.
    if (scale <= 0) return;
    const QSizeF paper(paper_pt.width() * px_x * scale, paper_pt.height() * px_y * scale);
    const QPointF corner((width() - paper.width()) / 2, (height() - paper.height()) / 2);

    QPainter painter(this);
    painter.fillRect(QRectF(corner + QPointF(3, 3), paper), Qt::black);  // shadow
    painter.fillRect(QRectF(corner, paper), Qt::white);
    painter.translate(corner);
    painter.scale(scale, scale);
    // Comes after scale(), so the offset is given in unscaled pixels. The draw function's origin
    // is thus the corner of the printable area, not of the paper.
    painter.translate(printable_pt.left() * px_x, printable_pt.top() * px_y);
    // The clip tells the sheet routine which lines are on screen: the printable area.
    painter.setClipRect(QRectF(0, 0, printable_pt.width() * px_x, printable_pt.height() * px_y));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw_(painter, page_);
    // Counts paints, not distinct pages: uncovering or resizing the window raises it too.
    ++drawn_;
  }

 private:
  PaperPoints layout_;
  CPrintPreviewDlg::DrawSheetFn draw_;
  int page_ = 0;
  int drawn_ = 0;
};

// The sheet count is raised to at least 1, so an empty job still has a page 0 and the clamp in
// SetPage keeps a valid range.
CPrintPreviewDlg::CPrintPreviewDlg(const PaperPoints& layout, int sheets, DrawSheetFn draw,
                                   QWidget* parent)
    : QDialog(parent), sheets_(std::max(1, sheets)) {
  setObjectName("PrintPreview");
  setWindowTitle(QString::fromStdString(res::LoadString(res::IDS_TITLE)) + " - 印刷ﾌﾟﾚﾋﾞｭｰ");
  print_ = new QPushButton("印刷(&P)...", this);
  next_ = new QPushButton("次ﾍﾟｰｼﾞ(&N)", this);
  previous_ = new QPushButton("前ﾍﾟｰｼﾞ(&V)", this);
  auto* close = new QPushButton("閉じる(&C)", this);
  page_label_ = new QLabel(this);
  sheet_ = new PreviewSheet(layout, std::move(draw), this);

  auto* bar = new QHBoxLayout;
  for (QPushButton* b : {print_, next_, previous_, close}) {
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
    // one of them.
    b->setAutoDefault(false);
    bar->addWidget(b);
  }
  bar->addStretch();
  bar->addWidget(page_label_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 4);
  column->addLayout(bar);
  column->addWidget(sheet_, 1);

  connect(next_, &QPushButton::clicked, this, &CPrintPreviewDlg::Next);
  connect(previous_, &QPushButton::clicked, this, &CPrintPreviewDlg::Previous);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Nothing is printed here. The flag is set before accept() so that it can already be read when
  // the dialog finishes.
  connect(print_, &QPushButton::clicked, this, [this] {
    print_requested_ = true;
    accept();
  });

  // Most of the screen's height, the paper's proportions.
  const QSize screen =
      parent && parent->screen() ? parent->screen()->availableSize() : QSize(1024, 768);
  const QRectF paper(0, 0, layout.width, layout.height);
  const int h = std::max(400, screen.height() * 9 / 10);
  // The width follows the paper's shape: with h = 972, paper of 595 x 842 gives 686 + 40 = 726.
  // Paper without a height gets a square window. The width is then raised to at least 480, but the
  // screen's width has the last word.
  const int w = paper.height() > 0 ? static_cast<int>(h * paper.width() / paper.height()) + 40 : h;
  resize(std::min(std::max(w, 480), screen.width()), h);
  // Called directly because SetPage returns early when the page does not change, which would leave
  // the label unset.
  Update();
}

int CPrintPreviewDlg::sheets_drawn() const {
  return sheet_->drawn();
}

QWidget* CPrintPreviewDlg::sheet_widget() const {
  return sheet_;
}

void CPrintPreviewDlg::SetPage(int page) {
  const int clamped = std::clamp(page, 0, sheets_ - 1);
  if (clamped == page_) return;
  page_ = clamped;
  Update();
}

void CPrintPreviewDlg::Update() {
  sheet_->SetPage(page_);
  next_->setEnabled(page_ < sheets_ - 1);
  previous_->setEnabled(page_ > 0);
  // "ﾍﾟｰｼﾞ %u" of the page description, with the number of sheets.
  std::string format = res::LoadString(res::IDS_PREVIEW_PAGE_DESC);
  // Keeps the part before the first newline; without one, find() gives npos and the whole string
  // stays.
  format = format.substr(0, format.find('\n'));
  if (format.empty()) format = "ﾍﾟｰｼﾞ %u";
  QString text = QString::fromStdString(format);
  // Pages count from 0 inside and from 1 on screen, so page 0 of 3 reads "ﾍﾟｰｼﾞ 1 / 3".
  text.replace("%u", QString::number(page_ + 1));
  page_label_->setText(text + " / " + QString::number(sheets_));
}

// The paging keys stop here. Others go on to QDialog, where Escape rejects the dialog.
void CPrintPreviewDlg::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_PageDown:
      Next();
      return;
    case Qt::Key_PageUp:
      Previous();
      return;
    case Qt::Key_Home:
      SetPage(0);
      return;
    case Qt::Key_End:
      SetPage(sheets_ - 1);
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

}  // namespace folvet
