// The ReadMe dialog (102): a text file in a read-only edit, or painted pages from
// [Readme] with up to three buttons that jump between pages; with [Go] Agree it is an
// agreement whose result 0 means declined. The dialog reads its content when made and
// owns the page image.
#pragma once

#include <QImage>
#include <array>
#include <string>
#include <vector>

#include "platform/qt/dialog_template.h"
#include "setup/step_context.h"

namespace setup {

// Control ids of the ReadMe dialog.
enum ReadmeControl : int {
  kReadmeText = 1010,
  kReadmeButton1 = 1024,
  kReadmeButton2 = 1025,
  kReadmeButton3 = 1026,
  kReadmeClose = 1027,
};

class ReadmeDialog : public platform::TemplateDialog {
  Q_OBJECT
 public:
  // `start_page` is the run's ReadMe start page (-1 install, -2 version-up, -3 uninstall).
  ReadmeDialog(StepContext& ctx, int start_page, QWidget* parent = nullptr);

  bool agreement() const { return agree_; }
  bool pages() const { return pages_; }
  // The painted page as it is now (pages form).
  const QImage& page_image() const { return page_; }
  const std::array<int, 3>& targets() const { return targets_; }

  // Sets up the buttons of the page and paints it over what the image shows.
  void ShowReadmePage(int page_id);

  // Escape and the close box.
  void reject() override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void OnButton(int index);
  void OnEnter();

  StepContext& ctx_;
  bool agree_ = false;
  bool pages_ = false;
  std::vector<std::string> lines_;
  QImage page_;
  std::string folder_;
  std::array<int, 3> targets_ = {-4, -4, -4};
};

}  // namespace setup
