// setup's dialog templates (dialog units, Japanese template labels). The English labels
// are set in place of these when the dialog opens on a non-Japanese desktop.
#pragma once

#include "platform/dialog_template.h"

namespace setup::res {

// Each id is the first field of its template below. Control ids are separate from these and need
// to be unique only within one dialog: 1010 is a check box in the first and the text edit in the
// second.
constexpr int IDD_SETUP = 101;
constexpr int IDD_README = 102;

// The template is built on the first call and lives until the program ends, so callers may keep
// the reference.
inline const platform::DialogTemplate& SetupDialogTemplate() {
  using C = platform::DialogControl;
  // Positions and sizes are in dialog units within 191 by 157. The margin is 7: the folder label
  // spans 7 to 184, and the "..." button beside the edit also ends at 184. The two check boxes at
  // x 106 lie inside the group box, which covers 98 to 184 across and 41 to 90 down, so moving the
  // box means moving them too.
  static const platform::DialogTemplate t{
      IDD_SETUP,
      "Install",
      "ＭＳ Ｐゴシック",
      9,
      191,
      157,
      {
          {C::kStatic, 1013, "(&F)インストール先", 7, 6, 177, 8, C::kNone},
          {C::kEdit, 1007, "", 7, 19, 160, 14, C::kNone},
          {C::kPushButton, 1008, "...", 170, 19, 14, 14, C::kNone},
          {C::kCheckBox, 1004, "(&M)メニューに登録", 7, 45, 70, 10, C::kNone},
          {C::kPushButton, 1021, "...", 77, 43, 14, 14, C::kNone},
          {C::kCheckBox, 1006, "(&C)ショートカットを作成", 7, 63, 82, 10, C::kNone},
          {C::kCheckBox, 1005, "(&S)スタートアップに登録", 7, 81, 83, 10, C::kNone},
          {C::kCheckBox, 1011, "(&E)関連付けを行う", 7, 98, 83, 10, C::kNone},
          {C::kCheckBox, 1012, "(&T)「送る」に登録する", 7, 115, 83, 10, C::kNone},
          {C::kGroupBox, 1022, "FILE", 98, 41, 86, 49, C::kNone},
          {C::kCheckBox, 1009, "(&P)コピー", 106, 54, 70, 10, C::kNone},
          {C::kCheckBox, 1010, "(&D)終了後に削除", 106, 72, 70, 10, C::kNone},
          {C::kStatic, 1018, "", 169, 133, 18, 20, C::kHidden},
          {C::kDefPushButton, 1, "実行", 7, 136, 48, 14, C::kNone},
          {C::kPushButton, 2, "中止", 58, 136, 48, 14, C::kNone},
          {C::kPushButton, 3, "説明を読む", 111, 136, 48, 14, C::kNone},
      },
      false};
  return t;
}

inline const platform::DialogTemplate& ReadmeDialogTemplate() {
  using C = platform::DialogControl;
  // The edit fills the top 196 units and the buttons share one row at 199. All four start hidden,
  // three of them without a label, so they appear only once code shows them. Widths of 92 with
  // gaps of 2 put them at 1, 95, 189 and 283.
  static const platform::DialogTemplate t{
      IDD_README,
      "ReadMe",
      "ＭＳ ゴシック",
      10,
      335,
      215,
      {
          {C::kEdit, 1010, "", 0, 0, 333, 196, C::kMultiLine | C::kReadOnly},
          {C::kPushButton, 1024, "", 1, 199, 92, 14, C::kHidden},
          {C::kPushButton, 1025, "", 95, 199, 92, 14, C::kHidden},
          {C::kPushButton, 1026, "", 189, 199, 92, 14, C::kHidden},
          {C::kPushButton, 1027, "説明終了(&E)", 283, 199, 50, 14, C::kHidden},
      },
      false};
  return t;
}

}  // namespace setup::res
