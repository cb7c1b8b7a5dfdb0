#include "folvet/ui/folvet_view.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>
#include <cstdlib>

#include "folvet/outputset/device_set_dlg.h"
#include "folvet/res/resource.h"
#include "folvet/sheet/sheet_renderer.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/print/printing.h"
#include "platform/qt/painter_dc.h"

namespace folvet {

CFolvetView::CFolvetView(CDeviceSetDlg& sets, CFolvetPrinting& printing, CommandRoute route,
                         DocHost& doc, QWidget* parent)
    : QAbstractScrollArea(parent),
      sets_(sets),
      printing_(printing),
      route_(std::move(route)),
      doc_(&doc) {
  doc.AddView(this);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  // Sheet steps: enabled by the rules below, so a disabled command never runs.
  commands_.On(
      res::ID_PREV_SHEET,
      [this] {
        --m_nPage;
        viewport()->update();
      },
      [this](CCmdUI& ui) { ui.Enable(m_nPage != 0); });
  commands_.On(
      res::ID_NEXT_SHEET,
      [this] {
        ++m_nPage;
        viewport()->update();
      },
      [this](CCmdUI& ui) { ui.Enable(doc_ && m_nPage < doc_->doc().m_nSheets - 1); });
  commands_.On(
      res::ID_FIRST_SHEET,
      [this] {
        m_nPage = 0;
        viewport()->update();
      },
      [this](CCmdUI& ui) { ui.Enable(m_nPage != 0); });
  commands_.On(
      res::ID_LAST_SHEET,
      [this] {
        m_nPage = doc_->doc().m_nSheets - 1;
        viewport()->update();
      },
      [this](CCmdUI& ui) { ui.Enable(doc_ && m_nPage < doc_->doc().m_nSheets - 1); });
  commands_.OnRange(res::ID_LINE_ABOVE, res::ID_PAGE_RIGHT, [this](int id) { OnScroll(id); });
  commands_.On(res::ID_FILE_PRINT, [this] { printing_.OnFilePrint(*this); });
  commands_.On(res::ID_FILE_PRINT_DIRECT, [this] { printing_.OnFilePrintDirect(*this); });
  commands_.On(res::ID_FILE_PRINT_PREVIEW, [this] { printing_.OnFilePrintPreview(*this); });
}

void CFolvetView::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() == Qt::ControlModifier;
  int id = 0;
  if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_PageUp)
    id = res::ID_PREV_SHEET;
  if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_PageDown)
    id = res::ID_NEXT_SHEET;
  if (ctrl && event->key() == Qt::Key_Home) id = res::ID_FIRST_SHEET;
  if (ctrl && event->key() == Qt::Key_End) id = res::ID_LAST_SHEET;
  if (id == 0) {
    QAbstractScrollArea::keyPressEvent(event);
    return;
  }
  // Carried out only when enabled, like the menu item; otherwise nothing happens.
  if (route_) route_(id);
  event->accept();
}

CFolvetView::~CFolvetView() {
  Detach();
}

void CFolvetView::Detach() {
  if (doc_) doc_->RemoveView(this);
  doc_ = nullptr;
}

void CFolvetView::OnInitialUpdate() {
  m_pSet = &sets_;
  m_pSet->UpdatePageSize();
  UpdateGeometry();
}

void CFolvetView::OnUpdate() {
  if (!m_pSet) return;
  UpdateGeometry();
  viewport()->update();
}

void CFolvetView::UpdateGeometry() {
  geometry_ = SheetGeometry::Compute(m_pSet->Set());
  // The library's defaults until the first paint: a tenth of the sheet per page step and
  // a tenth of that per line step.
  const platform::Size total{geometry_.W, geometry_.H};
  const platform::Size page{total.cx / 10, total.cy / 10};
  SetScrollSizes(total, page, {page.cx / 10, page.cy / 10});
  m_rectLastClient = platform::Rect{};
  m_sizeLastCell = platform::Size{};
}

double CFolvetView::PixelsPerUnitX() const {
  return logicalDpiX() / 254.0;
}
double CFolvetView::PixelsPerUnitY() const {
  return logicalDpiY() / 254.0;
}

void CFolvetView::SetScrollSizes(platform::Size total, platform::Size page, platform::Size line) {
  total_ = total;
  page_ = page;
  line_ = line;
  const QSize client = viewport()->size();
  const int total_x = static_cast<int>(std::lround(total.cx * PixelsPerUnitX()));
  const int total_y = static_cast<int>(std::lround(total.cy * PixelsPerUnitY()));
  horizontalScrollBar()->setRange(0, std::max(0, total_x - client.width()));
  verticalScrollBar()->setRange(0, std::max(0, total_y - client.height()));
  const auto px = [](int units, double scale) {
    return std::max(1, static_cast<int>(std::lround(std::abs(units) * scale)));
  };
  horizontalScrollBar()->setPageStep(px(page.cx, PixelsPerUnitX()));
  verticalScrollBar()->setPageStep(px(page.cy, PixelsPerUnitY()));
  horizontalScrollBar()->setSingleStep(px(line.cx, PixelsPerUnitX()));
  verticalScrollBar()->setSingleStep(px(line.cy, PixelsPerUnitY()));
}

QPoint CFolvetView::GetScrollPosition() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CFolvetView::ScrollToPosition(QPoint device) {
  horizontalScrollBar()->setValue(device.x());
  verticalScrollBar()->setValue(device.y());
}

QPoint CFolvetView::LineStep() const {
  return {horizontalScrollBar()->singleStep(), verticalScrollBar()->singleStep()};
}

QPoint CFolvetView::PageStep() const {
  return {horizontalScrollBar()->pageStep(), verticalScrollBar()->pageStep()};
}

void CFolvetView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (m_pSet) SetScrollSizes(total_, page_, line_);
}

void CFolvetView::scrollContentsBy(int, int) {
  viewport()->update();
}

void CFolvetView::OnDraw(platform::DeviceContext& dc) {
  if (!doc_ || !m_pSet) return;
  RenderSheet(dc, m_pSet->Set(), geometry_,
              SheetSource{&doc_->doc().m_lines, &doc_->doc().m_fileStatus}, m_nPage,
              doc_->doc().code_page());
}

void CFolvetView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setClipRegion(event->region());
  platform::PainterDc dc(&painter);
  dc.SetMapMode(platform::MapMode::kLoMetric);
  dc.SetViewportOrg({-horizontalScrollBar()->value(), -verticalScrollBar()->value()});

  // Scroll steps follow the window: a page step is one window, a line step one cell.
  if (m_pSet) {
    const QSize client = viewport()->size();
    const platform::Rect logical = dc.DPtoLP(platform::Rect{0, 0, client.width(), client.height()});
    const platform::Rect client_units{0, 0, std::abs(logical.Width()), std::abs(logical.Height())};
    const platform::Size cell{geometry_.cw, geometry_.lh};
    if (client_units != m_rectLastClient || cell != m_sizeLastCell) {
      m_rectLastClient = client_units;
      m_sizeLastCell = cell;
      SetScrollSizes({geometry_.W, geometry_.H}, {client_units.right, client_units.bottom}, cell);
    }
  }
  OnDraw(dc);
}

void CFolvetView::OnScroll(int id) {
  QScrollBar* v = verticalScrollBar();
  QScrollBar* h = horizontalScrollBar();
  switch (id) {
    case res::ID_LINE_ABOVE:
      v->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case res::ID_LINE_BELOW:
      v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case res::ID_LINE_LEFT:
      h->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case res::ID_LINE_RIGHT:
      h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    case res::ID_PAGE_ABOVE:
      v->triggerAction(QAbstractSlider::SliderPageStepSub);
      break;
    case res::ID_PAGE_BELOW:
      v->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    case res::ID_PAGE_LEFT:
      h->triggerAction(QAbstractSlider::SliderPageStepSub);
      break;
    case res::ID_PAGE_RIGHT:
      h->triggerAction(QAbstractSlider::SliderPageStepAdd);
      break;
    default:
      break;
  }
}

bool CFolvetView::OnCmdMsg(int id, CCmdUI* ui) {
  return commands_.Dispatch(id, ui);
}

}  // namespace folvet
