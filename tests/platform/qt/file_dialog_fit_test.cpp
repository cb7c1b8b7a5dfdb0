// Qt's own file dialog in Japanese: the size, type and date of each entry are shown
// whole, not cut to the widths the dialog gives those columns for English words, and
// without scrolling sideways.
#include "platform/qt/file_dialog_fit.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QScreen>
#include <QStyleOptionViewItem>
#include <QTranslator>
#include <QTreeView>
#include <string>

#include "files.h"
#include "gui_app.h"

namespace platform {
namespace {

TEST(FileDialogFitTest, DetailColumnsShowTheirWholeValues) {
  test_support::EnsureGuiApp();
  QTranslator japanese;
  ASSERT_TRUE(japanese.load(QStringLiteral("qtbase_ja"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  QCoreApplication::installTranslator(&japanese);
  const test_support::TempFolder folder("filedialogfit");
  test_support::WriteText(folder.path() + "/a.txt", "123456789");
  test_support::WriteText(folder.path() + "/a much longer file name than the others.text", "");

  FitFileDialogColumns();
  QFileDialog dialog(nullptr, QString(), QString::fromStdString(folder.path()));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.resize(640, 400);
  dialog.show();
  auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  ASSERT_NE(tree, nullptr);
  auto* model = dialog.findChild<QFileSystemModel*>();
  ASSERT_NE(model, nullptr);
  // The entries and their details arrive from a thread of the model's.
  const QModelIndex file = model->index(QString::fromStdString(folder.path() + "/a.txt"));
  QDeadlineTimer deadline(30000);
  while (!deadline.hasExpired() &&
         (model->data(file.siblingAtColumn(1)).toString().isEmpty() || !tree->isVisible())) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  ASSERT_FALSE(model->data(file.siblingAtColumn(1)).toString().isEmpty());

  // What the view's delegate needs to show each entry's value of a column whole.
  QStyleOptionViewItem option;
  option.initFrom(tree->viewport());
  option.font = tree->font();
  option.fontMetrics = tree->fontMetrics();
  option.features = QStyleOptionViewItem::HasDisplay;
  const QModelIndex root = tree->rootIndex();
  ASSERT_GE(model->rowCount(root), 2);
  for (int column = 1; column < model->columnCount(); ++column) {
    if (tree->isColumnHidden(column)) continue;
    for (int row = 0; row < model->rowCount(root); ++row) {
      const QModelIndex index = model->index(row, column, root);
      EXPECT_LE(tree->itemDelegate()->sizeHint(option, index).width(), tree->columnWidth(column))
          << "column " << column << " \"" << model->data(index).toString().toStdString() << "\"";
    }
  }
  // The dialog widens for its columns while the screen has room.
  const int most = dialog.screen()->availableGeometry().width() * 9 / 10;
  EXPECT_TRUE(tree->header()->length() <= tree->viewport()->width() || dialog.width() == most)
      << tree->header()->length() << " in " << tree->viewport()->width() << ", dialog "
      << dialog.width() << " of at most " << most;
  QCoreApplication::removeTranslator(&japanese);
}

}  // namespace
}  // namespace platform
