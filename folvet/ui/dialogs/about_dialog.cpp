/*
 * Builds the box from its template and sets the version text before FitToTexts, so that the fit
 * sees the final text; OK accepts the dialog.
 */
#include "folvet/ui/dialogs/about_dialog.h"

#include <QAbstractButton>

#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "folvet/ui/icons.h"

namespace folvet {

CAboutDlg::CAboutDlg(QWidget* parent)
    : TemplateDialog(*res::FindDialog(res::IDD_ABOUTBOX), parent, &LoadIconResource) {
  m_strVersion = res::LoadString(res::IDS_VERSION);
  SetControlText(res::IDC_VERSION, m_strVersion);
  FitToTexts();
  if (auto* ok = ControlAs<QAbstractButton>(res::IDOK))
    connect(ok, &QAbstractButton::clicked, this, &QDialog::accept);
}

}  // namespace folvet
