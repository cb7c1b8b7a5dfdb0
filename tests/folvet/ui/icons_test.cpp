// Tool bar and notification-area icons at the desktop's sizes: each size is drawn for its
// pixels (a 1-pixel edge stays one whole pixel, never a blurred scale of the 16-pixel
// picture), also at 2x, and the tool bar takes its icon size from the style.
#include "folvet/ui/icons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QProxyStyle>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/ui/main_frame.h"
#include "ui_test_support.h"

namespace folvet {
namespace {

using testing::AppFixture;

const int kScales[] = {1, 2};

// The icon as a widget on a screen of `scale` would draw it at `side` logical pixels.
QImage Drawn(const QIcon& icon, int side, int scale) {
  return icon.pixmap(QSize(side, side), scale).toImage().convertToFormat(QImage::Format_ARGB32);
}

// How the left edge of the drawing looks along its middle row: the alpha of the first
// pixel that is not transparent (255 when the edge falls on a pixel boundary).
int LeftEdgeAlpha(const QImage& image) {
  const int y = image.height() / 2;
  for (int x = 0; x < image.width(); ++x) {
    const int alpha = qAlpha(image.pixel(x, y));
    if (alpha > 0) return alpha;
  }
  return -1;
}

TEST(IconsTest, EveryToolBarAndTrayIconIsDrawnAtEveryDesktopSizeAndScale) {
  testing::App();
  std::vector<std::pair<std::string, QIcon>> icons = {{"tray", LoadIconResource(res::IDI_TRAY)}};
  for (int id : res::ToolBarButtons(res::IDR_MAINFRAME)) {
    if (id != 0) icons.push_back({"button " + std::to_string(id), ToolBarIcon(id)});
  }
  for (const auto& [what, icon] : icons) {
    ASSERT_FALSE(icon.isNull()) << what;
    for (const QSize& size : DesktopIconSizes()) {
      for (int scale : kScales) {
        const QImage image = Drawn(icon, size.width(), scale);
        ASSERT_EQ(image.size(), size * scale) << what << " at " << size.width() << "x" << scale;
        // The picture spans its square (its long side at least): not a smaller bitmap
        // left in a corner.
        QRect drawn;
        for (int y = 0; y < image.height(); ++y)
          for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255) drawn |= QRect(x, y, 1, 1);
        EXPECT_GE(std::max(drawn.width(), drawn.height()), image.width() * 3 / 4)
            << what << " at " << size.width() << "x" << scale;
      }
    }
  }
}

TEST(IconsTest, OnePixelEdgesStaySharpAtEverySizeAndScale) {
  testing::App();
  // Icons whose outline is a 1-pixel line (the sheet of the sheet buttons, the layout
  // grid) or a filled square (the tray icon).
  const std::vector<std::pair<std::string, QIcon>> icons = {
      {"next sheet", ToolBarIcon(res::ID_NEXT_SHEET)},
      {"previous sheet", ToolBarIcon(res::ID_PREV_SHEET)},
      {"layout", ToolBarIcon(res::ID_LAYOUT_SETTINGS)},
      {"tray", LoadIconResource(res::IDI_TRAY)},
  };
  for (const auto& [what, icon] : icons) {
    for (const QSize& size : DesktopIconSizes()) {
      for (int scale : kScales) {
        EXPECT_EQ(LeftEdgeAlpha(Drawn(icon, size.width(), scale)), 255)
            << what << " at " << size.width() << " px x" << scale;
      }
    }
  }
}

// A desktop whose tool bars have 32-pixel icons.
class BigToolBarStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    if (metric == PM_ToolBarIconSize) return 32;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

TEST(IconsTest, TheToolBarTakesTheStylesIconSize) {
  AppFixture f;
  ASSERT_TRUE(f.Start());
  QToolBar* bar = f.app->m_pMainWnd->tool_bar();
  const int style_size = bar->style()->pixelMetric(QStyle::PM_ToolBarIconSize, nullptr, bar);
  EXPECT_GE(style_size, 22);  // the desktop's size, not the old 16
  EXPECT_EQ(bar->iconSize(), QSize(style_size, style_size));

  // The desktop's style changes (the main window's, which its tool bars follow).
  BigToolBarStyle big;
  f.app->m_pMainWnd->setStyle(&big);
  EXPECT_EQ(bar->iconSize(), QSize(32, 32));
  for (QToolButton* button : bar->findChildren<QToolButton*>()) {
    if (button->defaultAction() && !button->defaultAction()->icon().isNull()) {
      EXPECT_EQ(button->iconSize(), QSize(32, 32));
    }
  }
  f.app->m_pMainWnd->setStyle(nullptr);
}

}  // namespace
}  // namespace folvet
