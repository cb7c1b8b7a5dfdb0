#include "platform/qt/file_dialog_fit.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QVariant>
#include <algorithm>

namespace platform {

namespace {

// Set on a view that is fitted already (a dialog may be shown more than once).
constexpr char kFitted[] = "platform_columns_fitted";
// The filter's name: an application has one.
const QString kFilterName = QStringLiteral("platform_file_dialog_columns");

class FileDialogColumns : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* dialog = qobject_cast<QFileDialog*>(watched)) FitColumnsOf(*dialog);
    }
    return false;
  }
};

}  // namespace

void FitColumnsOf(QFileDialog& dialog) {
  // The detail view of Qt's own dialog; a dialog of the desktop has none.
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (!tree || !tree->model() || tree->property(kFitted).toBool()) return;
  tree->setProperty(kFitted, true);
  // The entries and their details arrive a few at a time from the model's thread: one
  // fit after each burst. The name keeps the room that is left.
  auto* later = new QTimer(tree);
  later->setSingleShot(true);
  later->setInterval(0);
  QObject::connect(later, &QTimer::timeout, tree, [tree, &dialog] {
    for (int column = 1; column < tree->header()->count(); ++column)
      tree->resizeColumnToContents(column);
    // The dialog widens so that the columns need no scrolling, within the screen.
    const int missing = tree->header()->length() - tree->viewport()->width();
    if (missing <= 0) return;
    const int most = dialog.screen() ? dialog.screen()->availableGeometry().width() * 9 / 10
                                     : dialog.width() + missing;
    if (dialog.width() < most)
      dialog.resize(std::min(most, dialog.width() + missing), dialog.height());
  });
  QAbstractItemModel* model = tree->model();
  auto fit_soon = [later] { later->start(); };
  QObject::connect(model, &QAbstractItemModel::dataChanged, later, fit_soon);
  QObject::connect(model, &QAbstractItemModel::rowsInserted, later, fit_soon);
  QObject::connect(model, &QAbstractItemModel::layoutChanged, later, fit_soon);
  QObject::connect(model, &QAbstractItemModel::modelReset, later, fit_soon);
  QObject::connect(tree, &QTreeView::expanded, later, fit_soon);
  later->start();
}

void FitFileDialogColumns() {
  if (!qApp || qApp->findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly)) return;
  auto* filter = new FileDialogColumns(qApp);
  filter->setObjectName(kFilterName);
  qApp->installEventFilter(filter);
}

}  // namespace platform
