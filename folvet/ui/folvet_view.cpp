/*
 * Turns the output set's sheet size into a zoomed page on a desk and paints one sheet of the
 * document there. Sizes travel as tenths of a millimetre until SetScrollSizes turns them into
 * device pixels, the desk layout and the scroll bars; painting, zooming and scrolling then work
 * from that shared layout. Nothing is laid out before OnInitialUpdate sets m_pSet, so the resize,
 * update and draw paths test that pointer first. Keys, wheel and menu commands change the sheet
 * number, the zoom or the bar values and leave the drawing to the next paint event.
 */
#include "folvet/ui/folvet_view.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>

#include "folvet/outputset/device_set_dlg.h"
#include "folvet/res/resource.h"
#include "folvet/sheet/sheet_renderer.h"
#include "folvet/ui/doc_host.h"
#include "folvet/ui/print/printing.h"
#include "platform/qt/painter_dc.h"

namespace folvet {

// The view joins the document's list of views here and leaves it in Detach. m_pSet stays null
// until OnInitialUpdate, so a paint that comes earlier shows a plain background.
CFolvetView::CFolvetView(CDeviceSetDlg& sets, CFolvetPrinting& printing, CommandRoute route,
                         DocHost& doc, QWidget* parent)
    : QAbstractScrollArea(parent),
      sets_(sets),
      printing_(printing),
      route_(std::move(route)),
      doc_(&doc) {
  doc.AddView(this);
  setFocusPolicy(Qt::StrongFocus);
  // The desk is painted with the sheet; no background fill of its own underneath.
  viewport()->setAutoFillBackground(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

  // Sheet steps: enabled by the rules below, so a disabled command never runs.
  commands_.On(
      res::ID_PREV_SHEET,
      [this] {
        // No lower bound is tested here: the rule below disables the command on sheet 0, and the
        // handler relies on that.
        --m_nPage;
        viewport()->update();
      },
      [this](CCmdUI& ui) { ui.Enable(m_nPage != 0); });
  commands_.On(
      res::ID_NEXT_SHEET,
      [this] {
        // Sheets count from 0, so with 5 sheets the rule allows this step up to m_nPage 3, which
        // leads to the last sheet, 4. With no sheets the test is 0 < -1 and the command stays
        // disabled.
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
        // doc_ is used without a test because the enabling rule already requires a document.
        m_nPage = doc_->doc().m_nSheets - 1;
        viewport()->update();
      },
      [this](CCmdUI& ui) { ui.Enable(doc_ && m_nPage < doc_->doc().m_nSheets - 1); });
  commands_.OnRange(res::ID_LINE_ABOVE, res::ID_PAGE_RIGHT, [this](int id) { OnScroll(id); });
  commands_.On(res::ID_FILE_PRINT, [this] { printing_.OnFilePrint(*this); });
  commands_.On(res::ID_FILE_PRINT_DIRECT, [this] { printing_.OnFilePrintDirect(*this); });
  commands_.On(res::ID_FILE_PRINT_PREVIEW, [this] { printing_.OnFilePrintPreview(*this); });
}

// Zoom keys are tried first, then the sheet keys; anything else goes to the scroll area.
void CFolvetView::keyPressEvent(QKeyEvent* event) {
  if (ZoomKey(event)) {
    event->accept();
    return;
  }
  // The modifiers must match exactly, so Ctrl+Shift+Home, or a Home key that carries the keypad
  // modifier, is left to the scroll area.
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

// Clearing doc_ makes a second call harmless: when the document goes first and detaches the view,
// the destructor finds null and does not touch the document again.
void CFolvetView::Detach() {
  if (doc_) doc_->RemoveView(this);
  doc_ = nullptr;
}

// The page size is brought up to date before UpdateGeometry, which computes the sheet from the
// same set.
void CFolvetView::OnInitialUpdate() {
  m_pSet = &sets_;
  m_pSet->UpdatePageSize();
  UpdateGeometry();
}

// A document that reports a change before the first layout is ignored; OnInitialUpdate will
// compute the geometry anyway.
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
  // Whole-number division: a sheet of 2100 by 2970 units gives page steps of 210 by 297 and line
  // steps of 21 by 29.
  const platform::Size page{total.cx / 10, total.cy / 10};
  SetScrollSizes(total, page, {page.cx / 10, page.cy / 10});
  // Forgetting the last window and cell sizes makes the next paint see a difference and replace
  // these provisional steps.
  m_rectLastClient = platform::Rect{};
  m_sizeLastCell = platform::Size{};
}

// An inch is 254 tenths of a millimetre, so at 96 dpi one unit takes about 0.378 pixels. Zoom is
// not included; callers multiply by desk_.scale where they need it.
double CFolvetView::PixelsPerUnitX() const {
  return logicalDpiX() / 254.0;
}
double CFolvetView::PixelsPerUnitY() const {
  return logicalDpiY() / 254.0;
}

// The three sizes are kept so that a resize or a zoom can repeat the layout with the same logical
// values. The desk is laid out first because the ranges and steps below use its content size and
// scale.
void CFolvetView::SetScrollSizes(platform::Size total, platform::Size page, platform::Size line) {
  total_ = total;
  page_ = page;
  line_ = line;
  const QSize client = viewport()->size();
  desk_ = LayOutDesk(zoom_, total.cx * PixelsPerUnitX(), total.cy * PixelsPerUnitY(),
                     client.width(), client.height());
  // A bar's range is what does not fit: content 1000 pixels wide in a window of 800 scrolls from 0
  // to 200, and content that fits gives 0, never a negative range.
  horizontalScrollBar()->setRange(0, std::max(0, desk_.content_w - client.width()));
  verticalScrollBar()->setRange(0, std::max(0, desk_.content_h - client.height()));
  const auto px = [this](int units, double scale) {
    // At least one pixel, so a very small cell or zoom cannot leave a bar that does not move. A
    // cell of 20 units at 96 dpi and scale 1 is 7.56 pixels, rounded to 8.
    return std::max(1, static_cast<int>(std::lround(std::abs(units) * scale * desk_.scale)));
  };
  horizontalScrollBar()->setPageStep(px(page.cx, PixelsPerUnitX()));
  verticalScrollBar()->setPageStep(px(page.cy, PixelsPerUnitY()));
  horizontalScrollBar()->setSingleStep(px(line.cx, PixelsPerUnitX()));
  verticalScrollBar()->setSingleStep(px(line.cy, PixelsPerUnitY()));
}

void CFolvetView::SetZoom(const SheetZoom& zoom) {
  if (zoom == zoom_) return;
  // Keep the point at the window's centre where it is on the sheet.
  const QSize client = viewport()->size();
  // The old scale and the centre must be read before SetScrollSizes overwrites desk_. The centre
  // is measured from the paper's corner, since the margin around the paper does not grow with the
  // zoom ratio.
  const double old_scale = desk_.scale;
  const QPointF centre(horizontalScrollBar()->value() + client.width() / 2.0 - desk_.paper_x,
                       verticalScrollBar()->value() + client.height() / 2.0 - desk_.paper_y);
  zoom_ = zoom;
  SetScrollSizes(total_, page_, line_);
  const double ratio = desk_.scale / old_scale;
  // With the centre 300 pixels into the sheet, a ratio of 2, a new paper_x of 20 and a window 800
  // wide, the bar goes to 600 + 20 - 400 = 220.
  ScrollToPosition(QPoint(
      static_cast<int>(std::lround(centre.x() * ratio + desk_.paper_x - client.width() / 2.0)),
      static_cast<int>(std::lround(centre.y() * ratio + desk_.paper_y - client.height() / 2.0))));
  // The steps follow the new scale at the next paint.
  m_rectLastClient = platform::Rect{};
  viewport()->update();
}

// SetZoom alone tells nobody; the listener hears of zooms that come through the keys and the
// wheel, even when the value stayed the same.
void CFolvetView::UserZoom(const SheetZoom& zoom) {
  SetZoom(zoom);
  if (zoom_changed_) zoom_changed_(zoom_);
}

bool CFolvetView::ZoomKey(QKeyEvent* event) {
  // Shift and the keypad are ignored so that Ctrl++ works on every keyboard layout.
  const Qt::KeyboardModifiers mods = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
  if (mods != Qt::ControlModifier) return false;
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      // Stepping starts from the scale now on the desk, not from the zoom setting, so a step out
      // of a fit mode continues from what the user sees.
      UserZoom(SheetZoom::In(desk_.scale));
      return true;
    case Qt::Key_Minus:
      UserZoom(SheetZoom::Out(desk_.scale));
      return true;
    case Qt::Key_0:
      UserZoom(SheetZoom::RealSize());
      return true;
    case Qt::Key_2:
      UserZoom({ZoomMode::kFitWidth, 1.0});
      return true;
    case Qt::Key_3:
      UserZoom({ZoomMode::kFitSheet, 1.0});
      return true;
    default:
      return false;
  }
}

void CFolvetView::wheelEvent(QWheelEvent* event) {
  if (event->modifiers() != Qt::ControlModifier) {
    // An unfinished notch is dropped, so it cannot count towards a later Ctrl+wheel turn.
    wheel_ = 0;
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  event->accept();
  // Three deltas of 50 make 150: one step in, with 30 carried over to the next event.
  wheel_ += event->angleDelta().y();
  // One step per notch (120); a touchpad's small steps add up to one.
  while (wheel_ >= 120) {
    wheel_ -= 120;
    UserZoom(SheetZoom::In(desk_.scale));
  }
  while (wheel_ <= -120) {
    wheel_ += 120;
    UserZoom(SheetZoom::Out(desk_.scale));
  }
}

QPoint CFolvetView::GetScrollPosition() const {
  return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

// The scroll bars clamp the values to their ranges, so callers such as SetZoom may pass a position
// outside the sheet.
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

// The window size decides the ranges and may decide the scale, so the layout is repeated with the
// stored sizes.
void CFolvetView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  if (m_pSet) SetScrollSizes(total_, page_, line_);
}

// The whole viewport is repainted because the paper's place is worked out from the bar values at
// each paint.
void CFolvetView::scrollContentsBy(int, int) {
  viewport()->update();
}

void CFolvetView::OnDraw(platform::DeviceContext& dc) {
  if (!doc_ || !m_pSet) return;
  RenderSheet(dc, m_pSet->Set(), geometry_,
              SheetSource{&doc_->doc().m_lines, &doc_->doc().m_fileStatus}, m_nPage,
              doc_->doc().code_page());
}

void CFolvetView::PaintDesk(QPainter& painter) const {
  const QRect paper(desk_.paper_x - horizontalScrollBar()->value(),
                    desk_.paper_y - verticalScrollBar()->value(), desk_.paper_w, desk_.paper_h);
  painter.fillRect(viewport()->rect(), QColor(0x8c, 0x8c, 0x8c));
  // A soft shadow: rings fading out, a little lower than the sheet.
  painter.setPen(Qt::NoPen);
  constexpr int kShadow = 6;
  // The largest ring comes first and the smaller ones lie over it, so the shadow darkens towards
  // the paper. Ring 6 reaches 5 pixels out at the left and 7 at the bottom; the white fill then
  // covers what falls inside the sheet.
  for (int i = kShadow; i >= 1; --i) {
    painter.setBrush(QColor(0, 0, 0, 14));
    painter.drawRoundedRect(paper.adjusted(-i + 1, -i + 2, i - 1, i + 1), i, i);
  }
  painter.fillRect(paper, Qt::white);
  painter.setPen(QColor(0x5a, 0x5a, 0x5a));
  painter.setBrush(Qt::NoBrush);
  // The outline runs one pixel outside the paper on all four sides, so it takes nothing from the
  // sheet.
  painter.drawRect(paper.adjusted(-1, -1, 0, 0));
}

void CFolvetView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setClipRegion(event->region());
  if (m_pSet) {
    PaintDesk(painter);
  } else {
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
  }
  // The sheet routine draws at real size from the sheet's corner; the painter carries
  // the zoom, and the clip keeps it on the paper.
  painter.setClipRect(
      QRect(desk_.paper_x - horizontalScrollBar()->value(),
            desk_.paper_y - verticalScrollBar()->value(), desk_.paper_w, desk_.paper_h),
      Qt::IntersectClip);
  // The move comes before the scaling because the paper's corner is already in device pixels; the
  // other way round the zoom would multiply it.
  painter.translate(desk_.paper_x - horizontalScrollBar()->value(),
                    desk_.paper_y - verticalScrollBar()->value());
  painter.scale(desk_.scale, desk_.scale);
  platform::PainterDc dc(&painter);
  dc.SetMapMode(platform::MapMode::kLoMetric);

  // Scroll steps follow the window: a page step is one window, a line step one cell.
  if (m_pSet) {
    const QSize client = viewport()->size();
    // The window in logical units at the present zoom: 800 pixels at 96 dpi are about 2117 units
    // at scale 1 and 1058 at scale 2.
    const platform::Rect client_units{
        0, 0, static_cast<int>(std::lround(client.width() / (PixelsPerUnitX() * desk_.scale))),
        static_cast<int>(std::lround(client.height() / (PixelsPerUnitY() * desk_.scale)))};
    const platform::Size cell{geometry_.cw, geometry_.lh};
    // Setting the bars can itself cause a repaint, so it is done only when the window or the cell
    // has changed.
    if (client_units != m_rectLastClient || cell != m_sizeLastCell) {
      m_rectLastClient = client_units;
      m_sizeLastCell = cell;
      SetScrollSizes({geometry_.W, geometry_.H}, {client_units.right, client_units.bottom}, cell);
    }
  }
  OnDraw(dc);
}

// The slider actions use the steps set by SetScrollSizes and stop at the ends of the range.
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
