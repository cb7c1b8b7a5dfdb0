#include "folvet/ui/icons.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <algorithm>
#include <memory>
#include <vector>

static void InitFolvetQrc() {
  Q_INIT_RESOURCE(folvet);
}

namespace folvet {

namespace {

// One drawing of an icon, made for a grid of `grid` pixels.
struct Design {
  int grid = 0;
  QString path;
};

// The designs of one icon, smallest grid first: "<base>.svg" and "<base>-16.svg",
// "<base>-24.svg", "<base>-32.svg" where they exist.
std::vector<Design> FindDesigns(const QString& base) {
  std::vector<Design> designs;
  QStringList paths = {base + ".svg"};
  for (int grid : {16, 24, 32}) paths << QString("%1-%2.svg").arg(base).arg(grid);
  for (const QString& path : paths) {
    if (!QFile::exists(path)) continue;
    const QSvgRenderer svg(path);
    if (!svg.isValid()) continue;
    const int grid = qRound(svg.viewBoxF().width());
    if (std::none_of(designs.begin(), designs.end(),
                     [grid](const Design& d) { return d.grid == grid; }))
      designs.push_back({grid, path});
  }
  std::sort(designs.begin(), designs.end(),
            [](const Design& a, const Design& b) { return a.grid < b.grid; });
  return designs;
}

// Draws each pixel size from the design that fits it exactly: a size that is a whole
// multiple of a design's grid is that design scaled by the multiple; a multiple of 22 is
// the 24-pixel design at the multiple with its empty outer pixel cut off (the usual 22-px
// tool bar size); any other size is the largest design scaled smoothly.
class SizedSvgIconEngine : public QIconEngine {
 public:
  explicit SizedSvgIconEngine(std::vector<Design> designs) : designs_(std::move(designs)) {}

  QIconEngine* clone() const override { return new SizedSvgIconEngine(designs_); }
  QString key() const override { return "FolvetSizedSvg"; }
  bool isNull() override { return designs_.empty(); }

  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return QSize(side, side);
  }

  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return DesktopIconSizes(); }

  // One picture for both states: the tool bar's checkable button (resident mode) shows
  // its state by the button's frame.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    if (side <= 0 || designs_.empty()) return QPixmap();
    const QString cache_key = QString("%1-%2").arg(side).arg(int(mode));
    if (auto found = cache_.find(cache_key); found != cache_.end()) return *found;
    QPixmap drawn = QPixmap::fromImage(Draw(side));
    if (mode != QIcon::Normal && qApp) {
      QStyleOption option;
      option.palette = QApplication::palette();
      const QPixmap generated = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
      if (!generated.isNull()) drawn = generated;
    }
    cache_.insert(cache_key, drawn);
    return drawn;
  }

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int side = std::min(rect.width(), rect.height());
    QPixmap pm = pixmap(QSize(side, side) * ratio, mode, state);
    pm.setDevicePixelRatio(ratio);
    const QPoint corner(rect.x() + (rect.width() - side) / 2,
                        rect.y() + (rect.height() - side) / 2);
    painter->drawPixmap(QRect(corner, QSize(side, side)), pm);
  }

 private:
  QImage Draw(int side) const {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The largest grid the size is a whole multiple of.
    for (auto d = designs_.rbegin(); d != designs_.rend(); ++d) {
      if (side % d->grid == 0) {
        Render(painter, d->path, QRectF(0, 0, side, side));
        return image;
      }
    }
    for (const Design& d : designs_) {
      if (d.grid == 24 && side % 22 == 0) {
        const int step = side / 22;
        Render(painter, d.path, QRectF(-step, -step, 24 * step, 24 * step));
        return image;
      }
    }
    Render(painter, designs_.back().path, QRectF(0, 0, side, side));
    return image;
  }

  static void Render(QPainter& painter, const QString& path, const QRectF& target) {
    QSvgRenderer svg(path);
    svg.render(&painter, target);
  }

  std::vector<Design> designs_;
  QHash<QString, QPixmap> cache_;
};

QIcon SizedIcon(const QString& base) {
  std::vector<Design> designs = FindDesigns(base);
  if (designs.empty()) return QIcon();
  return QIcon(new SizedSvgIconEngine(std::move(designs)));
}

}  // namespace

void InitFolvetResources() {
  static bool done = false;
  if (!done) {
    InitFolvetQrc();
    done = true;
  }
}

QList<QSize> DesktopIconSizes() {
  return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
}

QIcon LoadIconResource(int id) {
  InitFolvetResources();
  return SizedIcon(QString(":/folvet/icons/icon%1").arg(id));
}

QIcon ToolBarIcon(int command_id) {
  InitFolvetResources();
  return SizedIcon(QString(":/folvet/icons/tb%1").arg(command_id));
}

}  // namespace folvet
