// CFolvetView: one sheet of a document shown as a sheet of paper on a grey desk in a
// scrolling window, at its real size (tenths of a millimetre at the screen's logical
// resolution) or zoomed: Ctrl+wheel, Ctrl++ / Ctrl+- step, Ctrl+0 real size, Ctrl+2 fit
// the width, Ctrl+3 fit the whole sheet. It keeps the geometry of the
// output set from its last update, steps between sheets and scrolls by cells, lines and
// windows. Owned by its child frame; it registers itself with its document. It borrows
// the output sets, the printing object of its print commands and the application's
// command route (sheet keys are carried out there only when enabled).
#pragma once

#include <QAbstractScrollArea>
#include <QPoint>
#include <functional>

#include "folvet/app/cmd_target.h"
#include "folvet/sheet/sheet_geometry.h"
#include "folvet/sheet/sheet_zoom.h"
#include "platform/dc.h"

class QPainter;

namespace folvet {

class CDeviceSetDlg;
class CFolvetPrinting;
class DocHost;

class CFolvetView : public QAbstractScrollArea, public CCmdTarget {
  Q_OBJECT
 public:
  // route: carries a command out through the application's route when it is enabled.
  using CommandRoute = std::function<void(int id)>;
  CFolvetView(CDeviceSetDlg& sets, CFolvetPrinting& printing, CommandRoute route, DocHost& doc,
              QWidget* parent = nullptr);
  ~CFolvetView() override;

  DocHost* GetDocument() const { return doc_; }
  // Called when the document goes away before the view.
  void Detach();

  // Takes the application's output set, measures its page and lays the sheet out.
  void OnInitialUpdate();
  // The document was read again: new geometry, repaint everything.
  void OnUpdate();
  void UpdateGeometry();

  // Draws sheet m_nPage on any device context set up for MM_LOMETRIC with its origin at
  // the top-left corner of the printable area (window, preview and printer alike).
  void OnDraw(platform::DeviceContext& dc);

  bool OnCmdMsg(int id, CCmdUI* ui) override;

  // The scroll position in device pixels, and how many pixels one logical unit takes.
  QPoint GetScrollPosition() const;
  void ScrollToPosition(QPoint device);
  const SheetGeometry& geometry() const { return geometry_; }
  // Scroll steps in device pixels as the last paint set them (0 before the first paint).
  QPoint LineStep() const;
  QPoint PageStep() const;

  // The zoom and where the sheet lies on the desk at the window's present size.
  const SheetZoom& zoom() const { return zoom_; }
  const DeskLayout& desk() const { return desk_; }
  void SetZoom(const SheetZoom& zoom);
  // Told whenever the user changes the zoom (the frame keeps it for the next start).
  void OnZoomChanged(std::function<void(const SheetZoom&)> fn) { zoom_changed_ = std::move(fn); }

  int m_nPage = 0;
  CDeviceSetDlg* m_pSet = nullptr;
  bool m_bQuiet = false;
  platform::Rect m_rectLastClient;
  platform::Size m_sizeLastCell;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  // The sheet keys reach the view only when their command did not take them (it is
  // disabled): they must not fall through to the scroll area, which would scroll.
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // Total size, page step and line step in logical units, turned into scroll-bar ranges.
  void SetScrollSizes(platform::Size total, platform::Size page, platform::Size line);
  void OnScroll(int id);
  double PixelsPerUnitX() const;
  double PixelsPerUnitY() const;
  // Zoom keys; false for any other key.
  bool ZoomKey(QKeyEvent* event);
  void UserZoom(const SheetZoom& zoom);
  void PaintDesk(QPainter& painter) const;

  CDeviceSetDlg& sets_;
  CFolvetPrinting& printing_;
  CommandRoute route_;
  DocHost* doc_;
  CommandMap commands_;
  SheetGeometry geometry_;
  platform::Size total_;
  platform::Size page_;  // 0: the window's size
  platform::Size line_;  // 0: a tenth of the page
  SheetZoom zoom_;
  DeskLayout desk_;
  int wheel_ = 0;  // Ctrl+wheel angle not yet turned into a step (touchpads send small steps)
  std::function<void(const SheetZoom&)> zoom_changed_;
};

}  // namespace folvet
