/*
 * Shows the package's ReadMe as plain text in an edit control or as pages painted by the script
 * interpreter. The constructor chooses the form once, from [Readme] File, after it has fitted the
 * dialog to its texts and the desktop. In the pages form ShowReadmePage sets the buttons and
 * paints into an image the dialog keeps, and paintEvent copies that image, so a plain repaint runs
 * no script. The dialog's result carries the answer of an agreement, while a plain ReadMe ends
 * with 1.
 */
#include "setup/qt/readme_dialog.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextCursor>

#include "platform/qt/image_loader.h"
#include "platform/qt/painter_dc.h"
#include "setup/messages.h"
#include "setup/paint/paint_script.h"
#include "setup/readme.h"
#include "setup/res/dialogs.h"

namespace setup {

namespace {

// A horizontal dialog unit is a quarter of the base width: with a base width of 8 pixels the tab
// stop is 16 * 8 / 4 = 32 pixels.
constexpr int kTabStopDialogUnits = 16;

}  // namespace

ReadmeDialog::ReadmeDialog(StepContext& ctx, int start_page, QWidget* parent)
    : TemplateDialog(res::ReadmeDialogTemplate(), parent), ctx_(ctx) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  agree_ = ctx_.ini.GetInt("Go", "Agree", 0) != 0;
  if (auto name = ctx_.ini.Get("Setup", "Name")) setWindowTitle(QString::fromStdString(*name));

  if (CurrentLanguage() != Language::kJapanese) SetControlText(kReadmeClose, Text(Msg::kReadmeEnd));
  // Agreement buttons carry their own labels; a page line may still give others.
  if (agree_) {
    SetControlText(kReadmeButton1, Text(Msg::kReadmeAgree));
    SetControlText(kReadmeButton2, Text(Msg::kReadmeCancel));
  }
  FitToTexts();
  // A dialog bigger than the desktop takes the desktop's edges; what they cut off comes
  // off the text, and the buttons keep their row under it.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect desk = screen->availableGeometry();
    const QSize fitted = size();
    // Width and height are limited separately. A dialog 700 high on a desktop with 600 free gives
    // cut_h 100: the text loses 100 and the buttons move up by 100, while their x stays.
    resize(fitted.boundedTo(desk.size()));
    const int cut_w = fitted.width() - width();
    const int cut_h = fitted.height() - height();
    if (cut_w > 0 || cut_h > 0) {
      QWidget* text = Control(kReadmeText);
      text->resize(text->width() - cut_w, text->height() - cut_h);
      for (int id : {kReadmeButton1, kReadmeButton2, kReadmeButton3, kReadmeClose}) {
        QWidget* button = Control(id);
        button->move(button->x(), button->y() - cut_h);
      }
    }
  }

  for (int i = 0; i < 3; ++i) {
    // Adding i works because the three button ids are consecutive; ShowReadmePage relies on this
    // too.
    auto* button = ControlAs<QPushButton>(kReadmeButton1 + i);
    // With auto-default off, Return on a focused button is not a click and reaches the dialog's
    // keyPressEvent.
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, i] { OnButton(i); });
  }
  auto* close = ControlAs<QPushButton>(kReadmeClose);
  close->setAutoDefault(false);
  connect(close, &QPushButton::clicked, this, [this] {
    // In an agreement this button gives no answer, so it must not end the dialog.
    if (!agree_) done(1);
  });

  auto* edit = ControlAs<QPlainTextEdit>(kReadmeText);
  edit->setTabStopDistance(kTabStopDialogUnits * base_units().cx / 4.0);
  const std::optional<std::string> file = ctx_.ini.Get("Readme", "File");
  if (file && IsSpecialReadme(*file)) {
    pages_ = true;
    lines_ = ReadPageLines(ctx_.ini);
    // Pictures of the pages are looked up in the install folder once it is known,
    // before that in the package beside the setup program.
    folder_ = ToSlashes(ctx_.ini.GetString("Root", "Named"));
    if (folder_.empty()) folder_ = ctx_.package_folder;
    edit->hide();
    // Made after the resizing above because it takes the dialog's final size. ShowReadmePage needs
    // this image, lines_ and folder_, so its call comes last.
    page_ = QImage(size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels and the script does not clear its surface, so areas a page
    // leaves unpainted need a colour first.
    page_.fill(Qt::black);
    ShowReadmePage(start_page);
  } else {
    if (file) {
      if (auto named = ctx_.ini.Get("Root", "Named")) folder_ = ToSlashes(*named);
      // When no text can be loaded the edit stays empty and the dialog still opens.
      if (auto text = LoadReadmeText(ctx_.paths(), ctx_.ini, ctx_.package_folder)) {
        edit->setPlainText(QString::fromStdString(*text));
      }
    }
    if (agree_) {
      ControlAs<QPushButton>(kReadmeButton1)->show();
      ControlAs<QPushButton>(kReadmeButton2)->show();
    } else {
      edit->setGeometry(rect());
    }
  }
}

// A button for which the page gives no label keeps its present one, from the constructor or an
// earlier page. Whether it shows depends on its target alone.
void ReadmeDialog::ShowReadmePage(int page_id) {
  const ReadmePage page = FindReadmePage(lines_, page_id);
  targets_ = page.targets;
  for (int i = 0; i < 3; ++i) {
    auto* button = ControlAs<QPushButton>(kReadmeButton1 + i);
    if (page.labels[i]) button->setText(QString::fromStdString(*page.labels[i]));
    button->setVisible(targets_[i] != kPageNone);
  }
  ControlAs<QPushButton>(kReadmeClose)->show();

  QPainter painter(&page_);
  platform::PainterDc dc(&painter);
  platform::QtPictureLoader pictures;
  PaintServices services;
  services.pictures = &pictures;
  services.package_folder = ctx_.package_folder;
  services.expand_path = [this](const std::string& name, const std::string& folder) {
    // The false keeps a picture's name from being replaced by the program registered for its
    // extension.
    return ExpandPathPrefix(ctx_.paths(), name, folder, false);
  };
  const platform::Rect area{0, 0, page_.width(), page_.height()};
  const std::size_t first = page.first_line;
  // With no lines to paint, the image keeps the previous picture although the buttons have already
  // changed.
  if (first < lines_.size()) {
    PaintLines(dc, area, folder_, lines_.data() + first, lines_.size() - first, services);
  }
  // update only queues the repaint, so paintEvent reads the image after the local painter has
  // ended.
  update();
}

// In an agreement the first two buttons are the answers and just the third can change the page.
// The targets belong to the page shown last.
void ReadmeDialog::OnButton(int index) {
  if (agree_ && index == 0) return done(1);
  if (agree_ && index == 1) return done(0);
  ShowReadmePage(targets_[index]);
}

// Enter must not accept an agreement by accident, so there it does nothing.
void ReadmeDialog::OnEnter() {
  if (!agree_) done(1);
}

// Leaving an agreement without an answer counts as declining it.
void ReadmeDialog::reject() {
  done(agree_ ? 0 : 1);
}

void ReadmeDialog::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnEnter();
    // Returns before the base class, since QDialog's own handling of Enter would click a default
    // button.
    return;
  }
  TemplateDialog::keyPressEvent(event);
}

void ReadmeDialog::paintEvent(QPaintEvent* event) {
  TemplateDialog::paintEvent(event);
  // The page is drawn over the base class's painting; Qt paints child widgets later, so the
  // buttons stay on top.
  if (!pages_) return;
  QPainter painter(this);
  painter.drawImage(0, 0, page_);
}

void ReadmeDialog::showEvent(QShowEvent* event) {
  TemplateDialog::showEvent(event);
  if (auto* edit = ControlAs<QPlainTextEdit>(kReadmeText); edit && edit->isVisible()) {
    edit->moveCursor(QTextCursor::Start);
    edit->setFocus();
  }
}

}  // namespace setup
