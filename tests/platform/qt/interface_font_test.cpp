// The one interface font: which family is chosen from what fontconfig reports, that the
// choice on this machine is a proportional face with Japanese glyphs, and that template
// dialogs, menus and message boxes all get it.
#include "platform/qt/interface_font.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QMenu>
#include <QMessageBox>

#include "gui_app.h"
#include "platform/qt/dialog_template.h"

namespace platform {
namespace {

TEST(InterfaceFontTest, DesktopFontWhenItHasJapaneseElseIpaPGothicElseAnyJapanese) {
  const FontFace desktop_ja{"Noto Sans CJK JP", true, true};
  const FontFace desktop_latin{"DejaVu Sans", false, true};
  const FontFace gothic{"IPAGothic", true, false};  // monospaced: never for the interface
  const FontFace pgothic{"IPAPGothic", true, true};
  const FontFace other_ja{"VL PGothic", true, true};
  struct Case {
    const char* what;
    std::optional<FontFace> desktop;
    std::vector<FontFace> installed;
    std::string want;
  };
  const Case cases[] = {
      {"the desktop's font covers Japanese", desktop_ja, {gothic, pgothic}, "Noto Sans CJK JP"},
      {"a Latin desktop font: IPA P Gothic",
       desktop_latin,
       {gothic, pgothic, other_ja},
       "IPAPGothic"},
      {"a monospaced desktop font is passed over", gothic, {gothic, pgothic}, "IPAPGothic"},
      {"no IPA P Gothic: another proportional Japanese face",
       desktop_latin,
       {gothic, other_ja},
       "VL PGothic"},
      {"only monospaced Japanese faces: the desktop's", desktop_latin, {gothic}, "DejaVu Sans"},
      {"nothing known: Qt's default", std::nullopt, {}, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseInterfaceFamily(c.desktop, c.installed), c.want) << c.what;
}

TEST(InterfaceFontTest, EveryWindowUsesTheOneProportionalJapaneseFont) {
  test_support::EnsureGuiApp();
  const QFont before = QApplication::font();
  UseInterfaceFont();
  const QFont font = QApplication::font();
  const QString family = QFontInfo(font).family();
  EXPECT_TRUE(QFontDatabase::writingSystems(family).contains(QFontDatabase::Japanese))
      << family.toStdString();
  EXPECT_FALSE(QFontInfo(font).fixedPitch()) << family.toStdString();

  // A template dialog naming another face, a menu and a message box all show it.
  DialogTemplate tmpl;
  tmpl.caption = "t";
  tmpl.font_face = "ＭＳ ゴシック";
  tmpl.font_points = 9;
  tmpl.cx = 100;
  tmpl.cy = 50;
  tmpl.controls = {{DialogControl::kStatic, 10, "ラベル", 4, 4, 40, 8}};
  TemplateDialog dlg(tmpl);
  EXPECT_EQ(QFontInfo(dlg.font()).family(), family);
  EXPECT_EQ(dlg.font().pointSize(), 9);
  QMenu menu;
  EXPECT_EQ(QFontInfo(menu.font()).family(), family);
  QMessageBox box(QMessageBox::Warning, "t", "メッセージ");
  EXPECT_EQ(QFontInfo(box.font()).family(), family);
  QApplication::setFont(before);
}

}  // namespace
}  // namespace platform
