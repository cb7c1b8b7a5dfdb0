// The about box (dialog 100): Folvet's icon, the version string 130 in static text 1035
// and OK. Built from its template in the resource tables.
#pragma once

#include <string>

#include "platform/qt/dialog_template.h"

namespace folvet {

class CAboutDlg : public platform::TemplateDialog {
  Q_OBJECT
 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  std::string m_strVersion;
};

}  // namespace folvet
