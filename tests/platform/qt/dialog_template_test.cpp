// The dialog builder both programs use: what each kind of control becomes, where the
// template's dialog units put it, and the links between controls (labels and their
// focus targets, up-downs and their edits), on one template that holds every kind.
#include "platform/qt/dialog_template.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "gui_app.h"

namespace platform {
namespace {

using C = DialogControl;

DialogTemplate EveryKind(bool fixed_size) {
  return {7,
          "Caption",
          "ＭＳ Ｐゴシック",
          9,
          200,
          120,
          {
              {C::kStatic, 10, "&Name", 4, 4, 40, 8},
              {C::kEdit, 11, "start", 50, 2, 40, 14},
              {C::kUpDown, 12, "", 86, 2, 9, 14},
              {C::kCombo, 13, "", 4, 20, 60, 64},
              {C::kGroupBox, 14, "Box", 100, 2, 90, 40},
              {C::kCheckBox, 15, "Check", 104, 14, 60, 10},
              {C::kEdit, 16, "multi", 4, 40, 80, 30, C::kMultiLine | C::kReadOnly},
              {C::kIcon, -1, "128", 4, 74, 20, 20},
              {C::kProgress, 17, "", 30, 74, 60, 10, C::kHidden},
              {C::kDefPushButton, 1, "OK", 100, 100, 40, 14},
              {C::kPushButton, 2, "Cancel", 150, 100, 40, 14},
          },
          fixed_size};
}

class DialogTemplateTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::EnsureGuiApp(); }
};

TEST_F(DialogTemplateTest, EachKindBecomesItsWidgetAtItsPlaceInTemplateOrder) {
  TemplateDialog dlg(EveryKind(true));
  const DialogBaseUnits& u = dlg.base_units();
  ASSERT_GT(u.cx, 0);
  EXPECT_EQ(dlg.windowTitle(), "Caption");
  const QSize tmpl_size = DialogUnitsToPixels(u, 0, 0, 200, 120).size();
  EXPECT_GE(dlg.width(), tmpl_size.width());
  EXPECT_GE(dlg.height(), tmpl_size.height());
  EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << "a fixed-size template";

  EXPECT_NE(dlg.ControlAs<QLabel>(10), nullptr);
  EXPECT_NE(dlg.ControlAs<QLineEdit>(11), nullptr);
  EXPECT_NE(dlg.ControlAs<UpDownControl>(12), nullptr);
  EXPECT_NE(dlg.ControlAs<QGroupBox>(14), nullptr);
  EXPECT_NE(dlg.ControlAs<QCheckBox>(15), nullptr);
  EXPECT_NE(dlg.ControlAs<QProgressBar>(17), nullptr);
  EXPECT_EQ(dlg.Control(99), nullptr);
  EXPECT_EQ(dlg.Control(11)->objectName(), "control11");
  // Its short text fits: the template's size, moved in by the style's margins only.
  EXPECT_EQ(dlg.Control(11)->size(), DialogUnitsToPixels(u, 50, 2, 40, 14).size());
  EXPECT_GE(dlg.Control(11)->x(), DialogUnitsToPixels(u, 50, 2, 40, 14).x());

  auto* combo = dlg.ControlAs<QComboBox>(13);
  ASSERT_NE(combo, nullptr);
  EXPECT_TRUE(combo->isEditable());
  EXPECT_EQ(combo->maxVisibleItems(), 64 / 8 - 1) << "the template's height is the open list";
  EXPECT_EQ(combo->height(), DialogUnitsToPixels(u, 0, 0, 0, 13).height());

  auto* multi = dlg.ControlAs<QPlainTextEdit>(16);
  ASSERT_NE(multi, nullptr);
  EXPECT_TRUE(multi->isReadOnly());
  EXPECT_EQ(multi->toPlainText(), "multi");
  EXPECT_TRUE(dlg.Control(17)->isHidden());

  auto* ok = dlg.ControlAs<QPushButton>(1);
  auto* cancel = dlg.ControlAs<QPushButton>(2);
  EXPECT_TRUE(ok->isDefault());
  EXPECT_FALSE(cancel->isDefault());
  EXPECT_FALSE(cancel->autoDefault());

  // The tab order is the template order; the group box never takes the focus.
  EXPECT_EQ(dlg.Control(11)->nextInFocusChain(), dlg.Control(12));
  EXPECT_EQ(dlg.Control(14)->focusPolicy(), Qt::NoFocus);
  // The group box lies behind the box it frames although it was made before it.
  const QObjectList& children = dlg.children();
  EXPECT_LT(children.indexOf(dlg.Control(14)), children.indexOf(dlg.Control(15)));
  EXPECT_EQ(children.indexOf(dlg.Control(14)), 0);
}

TEST_F(DialogTemplateTest, ControlsFollowTheControlsTheyBelongTo) {
  TemplateDialog dlg(EveryKind(true));
  // The label's mnemonic gives the focus to the edit after it.
  EXPECT_EQ(dlg.ControlAs<QLabel>(10)->buddy(), dlg.Control(11));
  // The up-down steps the edit made before it and sits at its right edge.
  auto* spin = dlg.ControlAs<UpDownControl>(12);
  auto* edit = dlg.ControlAs<QLineEdit>(11);
  EXPECT_EQ(spin->buddy(), edit);
  EXPECT_EQ(spin->geometry().right(), edit->geometry().right());
  EXPECT_EQ(spin->geometry().top(), edit->geometry().top());
  spin->SetRange(1, 3);
  spin->Step(1);  // "start" is no number: the first step gives the low end
  EXPECT_EQ(edit->text(), "1");
  for (int i = 0; i < 5; ++i) spin->Step(1);
  EXPECT_EQ(edit->text(), "3");
}

TEST_F(DialogTemplateTest, TextsSizesAndIcons) {
  int asked_for = 0;
  TemplateDialog dlg(EveryKind(false), nullptr, [&asked_for](int id) {
    asked_for = id;
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
  });
  EXPECT_NE(dlg.minimumSize(), dlg.maximumSize()) << "a resizable template";
  EXPECT_EQ(asked_for, 128);
  bool found_icon = false;
  for (QLabel* label : dlg.findChildren<QLabel*>()) {
    if (!label->pixmap().isNull()) found_icon = true;
  }
  EXPECT_TRUE(found_icon);

  const struct {
    int id;
    const char* text;
  } cases[] = {{10, "&Label"}, {11, "edit"}, {14, "Frame"}, {15, "Box"}, {16, "a\nb"}, {1, "Go"}};
  for (const auto& c : cases) {
    dlg.SetControlText(c.id, c.text);
    EXPECT_EQ(dlg.ControlText(c.id), c.text) << c.id;
  }
  EXPECT_EQ(dlg.ControlText(99), "");
}

TEST_F(DialogTemplateTest, LongerTextsGrowTheirControlsAndMoveTheirNeighbours) {
  DialogTemplate tmpl = EveryKind(true);
  tmpl.controls[0].text = "&A label far longer than its eight characters";
  TemplateDialog dlg(tmpl);
  auto* label = dlg.ControlAs<QLabel>(10);
  auto* edit = dlg.ControlAs<QLineEdit>(11);
  EXPECT_GE(label->width(), label->sizeHint().width());
  EXPECT_GE(edit->x(), label->geometry().right()) << "the edit beside it moved right";
  EXPECT_LE(edit->geometry().right(), dlg.width());
  // The arrows ride on the edit's right end, and its text stops before them.
  auto* spin = dlg.ControlAs<UpDownControl>(12);
  EXPECT_EQ(spin->geometry().right(), edit->geometry().right());
  EXPECT_EQ(edit->textMargins().right(), spin->width());

  // A value filled in later fits once the dialog fits again; the dialog only grows.
  const QSize before = dlg.size();
  dlg.SetControlText(11, "a value much longer than forty dialog units of room");
  dlg.FitToTexts();
  EXPECT_GT(edit->width(), DialogUnitsToPixels(dlg.base_units(), 0, 0, 40, 0).width());
  EXPECT_GT(dlg.width(), before.width());
  EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << "still of fixed size";

  // An added control comes last, and the dialog makes room for it.
  QWidget* added = dlg.AddControl({C::kStatic, 20, "Added", 4, 124, 60, 8});
  EXPECT_EQ(dlg.Control(20), added);
  EXPECT_EQ(dlg.widgets().back(), added);
  EXPECT_LE(added->geometry().bottom(), dlg.height());
}

}  // namespace
}  // namespace platform
