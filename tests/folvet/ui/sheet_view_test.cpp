// The sheet window in-process (offscreen): the sheet as paper on the desk, the zoom keys
// and wheel, and the zoom kept with the window's placement.
#include <gtest/gtest.h>

#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

#include "folvet/ui/folvet_view.h"
#include "folvet/ui/main_frame.h"
#include "ui_test_support.h"

namespace folvet {
namespace {

using testing::AppFixture;

void Press(QWidget* view, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(view, &press);
}

void Wheel(CFolvetView* view, int delta, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
  const QPointF at(view->viewport()->width() / 2.0, view->viewport()->height() / 2.0);
  QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(view->viewport(), &wheel);
}

// Starts on a short file in a shown 640 x 480 window; returns the sheet window.
CFolvetView* ShowSheet(AppFixture& f) {
  if (!f.Start({"/A4Port", f.WriteLines("t.txt", 3)})) return nullptr;
  CMainFrame& frame = *f.app->m_pMainWnd;
  frame.resize(640, 480);
  frame.show();
  for (int i = 0; i < 50 && !frame.windowHandle()->isExposed(); ++i) QApplication::processEvents();
  CFolvetView* view = f.app->GetActiveView();
  if (view) view->viewport()->repaint();
  return view;
}

int RealWidth(const CFolvetView& view) {
  return static_cast<int>(std::lround(view.geometry().W * view.logicalDpiX() / 254.0));
}

TEST(SheetViewTest, SheetIsPaperOnTheDeskAtRealSizeAndAtTheFitZooms) {
  AppFixture f;
  CFolvetView* view = ShowSheet(f);
  ASSERT_NE(view, nullptr);
  const QSize client = view->viewport()->size();

  // Real size by default: the sheet's width in pixels; wider than the window, so it
  // scrolls to the sheet's edge and the desk beyond it.
  EXPECT_DOUBLE_EQ(view->desk().scale, 1.0);
  EXPECT_EQ(view->desk().paper_w, RealWidth(*view));
  ASSERT_GT(view->desk().paper_w, client.width());
  EXPECT_EQ(view->horizontalScrollBar()->maximum(),
            view->desk().paper_w + 2 * kDeskMargin - client.width());

  // Fit the width: no horizontal scrolling, the sheet fills the width between the margins.
  Press(view, Qt::Key_2);
  const QSize fit_client = view->viewport()->size();
  EXPECT_EQ(view->zoom().mode, ZoomMode::kFitWidth);
  EXPECT_NEAR(view->desk().paper_w, fit_client.width() - 2 * kDeskMargin, 1);
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);

  // Fit the sheet: all of it in the window, centred across, nothing to scroll.
  Press(view, Qt::Key_3);
  const DeskLayout sheet = view->desk();
  const QSize whole = view->viewport()->size();
  EXPECT_LE(sheet.paper_w, whole.width() - 2 * kDeskMargin);
  EXPECT_NEAR(sheet.paper_h, whole.height() - 2 * kDeskMargin, 1);
  EXPECT_NEAR(sheet.paper_x, (whole.width() - sheet.paper_w) / 2, 1);
  EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(view->verticalScrollBar()->maximum(), 0);

  // Drawn as paper: grey desk, a dark edge, a white sheet.
  const QImage shot = view->viewport()->grab().toImage();
  const double dpr = shot.devicePixelRatio();
  const auto at = [&](int x, int y) { return QColor(shot.pixel(int(x * dpr), int(y * dpr))); };
  const int mid_y = sheet.paper_y + sheet.paper_h / 2;
  const QColor desk = at(sheet.paper_x / 2, mid_y);
  EXPECT_EQ(desk.red(), desk.blue());
  EXPECT_LT(desk.lightness(), 200);
  EXPECT_GT(desk.lightness(), 80);
  EXPECT_LT(at(sheet.paper_x - 1, mid_y).lightness(), desk.lightness());  // the edge
  EXPECT_EQ(at(sheet.paper_x + sheet.paper_w - 3, mid_y), QColor(Qt::white));
}

TEST(SheetViewTest, ZoomKeysAndCtrlWheelStepAndComeBackToRealSize) {
  AppFixture f;
  CFolvetView* view = ShowSheet(f);
  ASSERT_NE(view, nullptr);
  const int real = view->desk().paper_w;

  Press(view, Qt::Key_Plus);
  EXPECT_DOUBLE_EQ(view->desk().scale, 1.1);
  EXPECT_NEAR(view->desk().paper_w, real * 1.1, 1);
  Press(view, Qt::Key_Minus);
  Press(view, Qt::Key_Minus);
  EXPECT_DOUBLE_EQ(view->desk().scale, 0.9);
  Press(view, Qt::Key_0);
  EXPECT_DOUBLE_EQ(view->desk().scale, 1.0);
  EXPECT_EQ(view->desk().paper_w, real);
  // Ctrl+= (Ctrl++ without Shift) and the keypad's plus zoom in too.
  Press(view, Qt::Key_Equal);
  EXPECT_DOUBLE_EQ(view->desk().scale, 1.1);
  Press(view, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_DOUBLE_EQ(view->desk().scale, 1.25);
  Press(view, Qt::Key_0);

  // Ctrl+wheel: a notch a step; half notches add up; the plain wheel only scrolls.
  Wheel(view, 120);
  EXPECT_DOUBLE_EQ(view->desk().scale, 1.1);
  Wheel(view, -60);
  EXPECT_DOUBLE_EQ(view->desk().scale, 1.1);
  Wheel(view, -60);
  EXPECT_DOUBLE_EQ(view->desk().scale, 1.0);
  const int top = view->verticalScrollBar()->value();
  Wheel(view, -120, Qt::NoModifier);
  EXPECT_DOUBLE_EQ(view->desk().scale, 1.0);
  EXPECT_GT(view->verticalScrollBar()->value(), top);
}

TEST(SheetViewTest, ZoomIsKeptWithThePlacementAndOpensTheNextWindow) {
  AppFixture f;
  CFolvetView* view = ShowSheet(f);
  ASSERT_NE(view, nullptr);
  Press(view, Qt::Key_2);
  // A second window opens at the zoom last chosen.
  ASSERT_NE(f.app->OpenDocumentFile(f.WriteLines("u.txt", 2)), nullptr);
  CFolvetView* second = f.app->GetActiveView();
  ASSERT_NE(second, view);
  EXPECT_EQ(second->zoom().mode, ZoomMode::kFitWidth);
  f.app->m_pMainWnd->close();
  EXPECT_EQ(f.app->profile().GetString("WindowPos", "Zoom", ""), "width");

  // The next start reads it back; a damaged value means real size.
  for (const auto& [saved, scale] : {std::pair<const char*, double>{"0.5", 0.5}, {"huge", 1.0}}) {
    AppFixture g;
    g.app->profile().WriteString("WindowPos", "Zoom", saved);
    CFolvetView* next = ShowSheet(g);
    ASSERT_NE(next, nullptr);
    EXPECT_DOUBLE_EQ(next->desk().scale, scale) << saved;
    g.app->m_pMainWnd->close();
  }
}

}  // namespace
}  // namespace folvet
