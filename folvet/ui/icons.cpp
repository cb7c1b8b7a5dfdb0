#include "folvet/ui/icons.h"

#include <QFile>
#include <QString>

static void InitFolvetQrc() {
  Q_INIT_RESOURCE(folvet);
}

namespace folvet {

void InitFolvetResources() {
  static bool done = false;
  if (!done) {
    InitFolvetQrc();
    done = true;
  }
}

QIcon LoadIconResource(int id) {
  InitFolvetResources();
  const QString path = QString(":/folvet/icons/icon%1.svg").arg(id);
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon ToolBarIcon(int command_id) {
  InitFolvetResources();
  const QString path = QString(":/folvet/icons/tb%1.svg").arg(command_id);
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

}  // namespace folvet
