// The resource tables themselves. Texts are UTF-8 and used exactly as the program shows
// them (half-width katakana included). Kept in one file so a translator or reviewer sees
// every menu, string and template together.
#include <map>

#include "folvet/res/resource.h"
#include "folvet/res/resources.h"

namespace folvet::res {
namespace {

// Holds the program's menus, dialogs, tool bar, keys and texts as tables that are built once, on
// first use, and then only read. Callers look things up by the ids of resource.h; an unknown id
// gives a null pointer, an empty list or an empty string rather than an error. One command id ties
// the tables together: it names a menu entry, a tool bar button or a key, and the string under the
// same id holds its status text and tool tip. Messages take a second path, from LoadString through
// FormatString, which puts the arguments in place of %1 to %9.
MenuItem Cmd(int id, const char* text, bool grayed = false) {
  MenuItem m;
  m.kind = MenuItem::kCommand;
  m.id = id;
  m.text = text;
  m.grayed = grayed;
  return m;
}

// Only the kind is set; id and text keep MenuItem's defaults, so a separator can't be told from a
// command by anything but its kind.
MenuItem Sep() {
  MenuItem m;
  m.kind = MenuItem::kSeparator;
  return m;
}

// The items come by value and are moved in: a temporary such as FileItems(true) costs no copy,
// while a named vector such as `print` is copied and stays usable by the caller.
MenuItem Popup(const char* text, std::vector<MenuItem> items) {
  MenuItem m;
  m.kind = MenuItem::kPopup;
  m.text = text;
  m.items = std::move(items);
  return m;
}

// Only the document menu asks for the close entry. The recent files are represented by the first
// of their four ids alone, grayed, so the menu as built here offers nothing to pick there.
std::vector<MenuItem> FileItems(bool with_close) {
  std::vector<MenuItem> items = {Cmd(ID_FILE_CLIPBOARD, "ｸﾘｯﾌﾟﾌｧｲﾙ(&B)"),
                                 Cmd(ID_FILE_OPEN, "開く(&O)...\tCtrl+O")};
  if (with_close) items.push_back(Cmd(ID_FILE_CLOSE, "閉じる(&C)"));
  items.push_back(Sep());
  items.push_back(Cmd(ID_FILE_MRU_FILE1, "最近使ったﾌｧｲﾙ", true));
  items.push_back(Sep());
  items.push_back(Cmd(ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"));
  return items;
}

// Shared by the main, document and tray menus, so an entry added here shows up in all three. Each
// call builds a new vector, which the caller may extend without touching the others.
std::vector<MenuItem> SettingsItems() {
  return {Cmd(ID_LAYOUT_SETTINGS, "配置の設定(&R)..."), Cmd(ID_FONT_SETTINGS, "ﾌｫﾝﾄの設定(&F)..."),
          Cmd(ID_PRINTER_SETTINGS, "ﾌﾟﾘﾝﾀの設定(&D)..."), Sep(),
          Cmd(ID_TOGGLE_RESIDENT, "常駐(&S)")};
}

// The main menu uses these two entries as they are; the document menu appends the sheet commands
// to its own copy.
std::vector<MenuItem> ViewItems() {
  return {Cmd(ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰ(&T)"), Cmd(ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰ(&S)")};
}

// Used by the main and document menus. The tray menu doesn't call this and spells out its own
// version entry, so a changed text has to be changed there too.
std::vector<MenuItem> HelpItems() {
  return {Cmd(ID_HELP_FINDER, "ﾄﾋﾟｯｸの検索(&H)"), Sep(),
          Cmd(ID_APP_ABOUT, "Folvet のﾊﾞｰｼﾞｮﾝ情報(&A)...")};
}

// Builds the four menus by value for FindMenu, which keeps them. Every menu is a list of popups
// that hold the entries, even where there is just one popup, so all four can be walked the same
// way.
std::vector<Menu> BuildMenus() {
  Menu main;
  main.id = IDR_MAINFRAME;
  main.popups = {Popup("ﾌｧｲﾙ(&F)", FileItems(false)), Popup("印刷(&P)", SettingsItems()),
                 Popup("表示(&V)", ViewItems()), Popup("ﾍﾙﾌﾟ(&H)", HelpItems())};

  Menu doc;
  doc.id = IDR_FOLVETTYPE;
  std::vector<MenuItem> print = {Cmd(ID_FILE_PRINT, "印刷(&P)...\tCtrl+P"),
                                 Cmd(ID_FILE_PRINT_PREVIEW, "印刷ﾌﾟﾚﾋﾞｭｰ(&V)"), Sep()};
  // The range-for keeps the returned vector alive until the loop ends, so the references are valid
  // while each item is copied. The popup gets 3 + 5 = 8 items, separators included.
  for (MenuItem& m : SettingsItems()) print.push_back(m);
  std::vector<MenuItem> view = ViewItems();
  view.push_back(Sep());
  // The part after the tab is only label text. The binding itself is a separate entry in
  // Accelerators, with its own spelling ("PgUp" there), so moving a command to another key means
  // changing both places.
  view.push_back(Cmd(ID_PREV_SHEET, "前のﾍﾟｰｼﾞ\tPageUp"));
  view.push_back(Cmd(ID_NEXT_SHEET, "次のﾍﾟｰｼﾞ\tPageDown"));
  doc.popups = {
      Popup("ﾌｧｲﾙ(&F)", FileItems(true)), Popup("印刷(&P)", print), Popup("表示(&V)", view),
      Popup("ｳｨﾝﾄﾞｳ(&W)",
            {Cmd(ID_WINDOW_NEW, "新しいｳｨﾝﾄﾞｳを開く(&N)"), Cmd(ID_WINDOW_CASCADE, "重ねて表示(&C)"),
             Cmd(ID_WINDOW_TILE_HORZ, "並べて表示(&T)"), Cmd(ID_WINDOW_ARRANGE, "ｱｲｺﾝの整列(&A)")}),
      Popup("ﾍﾙﾌﾟ(&H)", HelpItems())};

  // This menu stands apart from the main one: it puts open, the settings and exit into a single
  // list, with separators where the main menu has separate popups.
  Menu tray;
  tray.id = IDR_TRAYMENU;
  std::vector<MenuItem> tray_items = {Cmd(ID_FILE_OPEN, "開く(&O)...\tCtrl+O"),
                                      Cmd(ID_FILE_MRU_FILE1, "最近使ったﾌｧｲﾙ", true), Sep()};
  for (MenuItem& m : SettingsItems()) tray_items.push_back(m);
  tray_items.push_back(Sep());
  tray_items.push_back(Cmd(ID_APP_ABOUT, "Folvet のﾊﾞｰｼﾞｮﾝ情報(&A)..."));
  tray_items.push_back(Sep());
  tray_items.push_back(Cmd(ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"));
  tray.popups = {Popup("Tray", tray_items)};

  // Never shown: it only names the scroll commands of the sheet view.
  Menu scroll;
  scroll.id = IDR_SCROLLKEYS;
  // The same ids are bound to the arrow keys in Accelerators, for example "Up" to ID_LINE_ABOVE.
  // The first-sheet and last-sheet commands are bound there as well but have no entry in any of
  // these menus.
  scroll.popups = {
      Popup("Scroll", {Cmd(ID_LINE_ABOVE, "LineAbove"), Cmd(ID_LINE_BELOW, "LineBelow"),
                       Cmd(ID_LINE_LEFT, "LineLeft"), Cmd(ID_LINE_RIGHT, "LineRight"),
                       Cmd(ID_PAGE_ABOVE, "PageAbove"), Cmd(ID_PAGE_BELOW, "PageBelow"),
                       Cmd(ID_PAGE_LEFT, "PageLeft"), Cmd(ID_PAGE_RIGHT, "PageRight")})};
  return {main, doc, tray, scroll};
}

// One map serves both message ids and command ids, so the two ranges must not overlap: of two
// entries with the same id only one would be kept, without a warning. Texts with %1 to %9 are
// meant for FormatString; the "%u" of IDS_PREVIEW_PAGE_DESC is not a marker it knows and would
// pass through unchanged.
const std::map<int, std::string>& StringTable() {
  static const std::map<int, std::string> table = {
      {IDS_TITLE, "Folvet"},
      {IDS_DOCTEMPLATE, "\nFolvet\nFolvet\n\n\nFolvet.Document\nFolvet Document"},
      {IDS_VERSION, "Folvet Ver1.0"},
      {IDS_APPNAME, "Folvet"},
      {IDS_IDLE_MESSAGE, "ﾚﾃﾞｨ"},
      {IDS_FOLDER_PATTERN_HINT,
       "ﾌｫﾙﾀﾞの後に *.* などのﾌｧｲﾙ名のﾊﾟﾀｰﾝが必要です (例: ~/spool/*.*)。"
       "参照で選んだﾌｫﾙﾀﾞにはﾊﾟﾀｰﾝがありません。"},
      {IDS_LAYOUT_GRID, "1段あたり %1桁 x %2行"},
      {IDS_LAYOUT_GRID_NARROWED, "場所が足りません。印刷では 1段あたり %1桁 x %2行"},
      {IDS_LAYOUT_NO_ROOM,
       "この配置では 1段あたり 2桁と 1行が取れないため、印刷では余白と段組を狭めて "
       "1段あたり %1桁 x %2行 になります。\nこのまま保存しますか?"},
      {IDS_FONT_BOLD, "太字(&B)"},
      {IDS_FONT_ITALIC, "斜体(&I)"},
      {IDS_ALL_FILES_FILTER, "すべてのﾌｧｲﾙ (*.*)"},
      {IDS_FILE_NOT_FOUND, "%1 が見つかりませんでした。"},
      {IDS_FILE_OPEN_FAILED, "%1 を開けませんでした。"},
      {IDS_PRINT_START_FAILED, "印刷ｼﾞｮﾌﾞを開始できませんでした。"},
      {IDS_PRINT_FAILED, "印刷ｼﾞｮﾌﾞを完了できませんでした。"},
      {IDS_PRINT_WRITTEN, "%1 に出力しました。"},
      {IDS_OPEN_NOT_FOUND, "%1 を開けません。ファイルが見つかりません。"},
      {IDS_OPEN_ACCESS_DENIED, "%1 を開けません。アクセスが拒否されました。"},
      {IDS_OPEN_SYSTEM_ERROR, "%1 を開けません。%2"},
      {IDS_OPEN_NOT_REGULAR, "%1 を開けません。通常のファイルではありません。"},
      {IDS_OPEN_BEING_WRITTEN, "%1 を開けません。他のプログラムが書き込み中です。"},
      {IDS_OPEN_TOO_LARGE,
       "%1 を開けません。ファイルが大きすぎます。表示に約 %2 MB のメモリが要りますが、使えるのは約 "
       "%3 MB です。"},
      {IDS_OUT_OF_MEMORY, "メモリが不足しています。"},
      {IDS_READ_ERROR, "読み込み中にエラーが発生しました: %1"},
      {IDS_PRINTING_DOCUMENT, "%1 を"},
      {IDS_PRINTING_ON, "%1 で印刷中"},
      {IDS_CLI_USAGE,
       "使い方: folvet [オプション] [ファイル | /Print | /Close | /Hide | /Show | /Quit | "
       "/出力セット名]...\n"
       "\n"
       "  ファイル            開く (- は標準入力。\"/\" で始まる名前は、そのファイルがある"
       "とき\n"
       "                      ファイルとして扱う)\n"
       "  -s, --set 名前      出力セット 名前 を使う\n"
       "  -p, --print         各ファイルをウィンドウもダイアログも出さずに印刷して終了する\n"
       "                      (ファイルがなく標準入力がパイプなら、標準入力を印刷する)\n"
       "  -o, --output パス   PDF をプリンタではなく パス に書く (- は標準出力)。-p を含む\n"
       "  -P, --printer キュー  この実行だけ CUPS の キュー で印刷する。-p を含む\n"
       "      --title 名前    標準入力の文書名 (既定は stdin)\n"
       "      --list-sets     出力セットの名前を表示する (* が使われるセット)\n"
       "      --help          この説明を表示する\n"
       "      --version       版を表示する\n"
       "\n"
       "  /Print              直前に開いたファイルを印刷する (/Hide の後はダイアログなし)\n"
       "  /Close              直前に開いたファイルを閉じる\n"
       "  /Hide, /Show        以後の /Print をダイアログなし / ありにする\n"
       "  /Quit               コマンドラインを処理し終えたら終了する\n"
       "  /出力セット名       その出力セットを使う (\"/\" だけなら Default)\n"
       "\n"
       "終了状態: 0 すべて印刷できた、1 ファイルを読めないか印刷に失敗した、2 使い方の誤り\n"},
      {IDS_CLI_UNKNOWN_OPTION, "folvet: 不明なオプションです: %1"},
      {IDS_CLI_MISSING_VALUE, "folvet: オプション %1 には値が必要です"},
      {IDS_CLI_NOTHING_TO_PRINT, "folvet: 印刷するファイルがありません (標準入力は端末です)"},
      {IDS_CLI_ONE_FILE_FOR_OUTPUT, "folvet: -o には印刷するファイルを 1 つだけ指定します"},
      {IDS_CLI_TRY_HELP, "詳しくは folvet --help を見てください。"},
      {IDS_CLI_NO_SUCH_QUEUE, "folvet: プリンタ %1 が見つかりません"},
      {IDS_CLI_STDIN_FAILED, "folvet: 標準入力を読めませんでした: %1"},
      {IDS_CLI_STDOUT_FAILED, "folvet: 標準出力に書けませんでした: %1"},
      {IDS_CLI_NO_WINDOW, "folvet: ウィンドウを開けません (%1 を読み込めませんでした: %2)"},
      {IDS_FILTER_USAGE, "使い方: folvettopdf ジョブ番号 ユーザー 表題 部数 オプション [ファイル]"},
      {IDS_FILTER_BAD_COPIES, "部数 %1 は 1 から 9999 の数ではありません"},
      {IDS_FILTER_BAD_SET_NAME, "folvet-set=%1 は出力セットの名前になりません"},
      {IDS_FILTER_NO_SUCH_SET, "folvet-set: 出力セット %1 がありません"},
      {IDS_FILTER_NO_TEMP, "一時フォルダを作れませんでした: %1"},
      {IDS_FILTER_READ_FAILED, "テキストを読めませんでした: %1"},
      {IDS_FILTER_WRITE_FAILED, "PDF を書けませんでした: %1"},
      {IDS_FILTER_CANCELLED, "ジョブは取り消されました"},
      {IDS_FILTER_DONE, "Folvet: %1 ページ"},
      {IDS_PREVIEW_PAGE_DESC, "ﾍﾟｰｼﾞ %u\nﾍﾟｰｼﾞ %u-%u\n"},
      {IDS_PRINT_FILE_EXT, "prn"},
      {IDS_PRINT_FILE_NAME, "Output.prn"},
      {IDS_PRINT_FILE_FILTER, "ﾌﾟﾘﾝﾀ ﾌｧｲﾙ (*.prn)|*.prn|すべてのﾌｧｲﾙ (*.*)|*.*||"},
      {IDS_PRINT_FILE_CAPTION, "ﾌｧｲﾙへ出力"},
      {ID_INDICATOR_KANA, "ｶﾅ"},
      {ID_INDICATOR_CAPS, "CAP"},
      {ID_INDICATOR_NUM, "NUM"},
      {ID_INDICATOR_SCRL, "SCRL"},
      // Command prompts: status text, then the tool tip after "\n".
      {ID_FILE_CLIPBOARD, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞからﾌｧｲﾙを作成\nｸﾘｯﾌﾟﾌｧｲﾙ"},
      {ID_FILE_OPEN, "既存のﾌｧｲﾙを開く\n開く"},
      {ID_FILE_CLOSE, "作業中のﾌｧｲﾙを閉じる\n閉じる"},
      {ID_FILE_PRINT_SETUP, "ﾌﾟﾘﾝﾀおよび印刷ｵﾌﾟｼｮﾝの変更\n印刷設定"},
      {ID_FILE_PRINT, "作業中のﾌｧｲﾙを印刷する\n印刷"},
      {ID_FILE_PRINT_DIRECT, "現在の設定で印刷する\n直接印刷"},
      {ID_FILE_PRINT_PREVIEW, "印刷されるﾍﾟｰｼﾞを表示する\n印刷ﾌﾟﾚﾋﾞｭｰ"},
      {ID_FILE_MRU_FILE1, "このﾌｧｲﾙを開く"},
      {ID_FILE_MRU_FILE1 + 1, "このﾌｧｲﾙを開く"},
      {ID_FILE_MRU_FILE1 + 2, "このﾌｧｲﾙを開く"},
      {ID_FILE_MRU_FILE4, "このﾌｧｲﾙを開く"},
      {ID_WINDOW_NEW, "作業中のｳｨﾝﾄﾞｳをもう一つ開く\n新しいｳｨﾝﾄﾞｳ"},
      {ID_WINDOW_ARRANGE, "ｳｨﾝﾄﾞｳの下部にｱｲｺﾝを整列する\nｱｲｺﾝの整列"},
      {ID_WINDOW_CASCADE, "ｳｨﾝﾄﾞｳを重ねて表示する\n重ねて表示"},
      {ID_WINDOW_TILE_HORZ, "ｳｨﾝﾄﾞｳを並べて表示する\n並べて表示"},
      {ID_APP_ABOUT, "ﾌﾟﾛｸﾞﾗﾑの情報とﾊﾞｰｼﾞｮﾝを表示する\nﾊﾞｰｼﾞｮﾝ情報"},
      {ID_APP_EXIT, "ｱﾌﾟﾘｹｰｼｮﾝを終了する\n終了"},
      {ID_HELP_FINDER, "ﾍﾙﾌﾟ ﾄﾋﾟｯｸの一覧を表示する\nﾍﾙﾌﾟ ﾄﾋﾟｯｸ"},
      {ID_HELP, "ﾍﾙﾌﾟを表示する\nﾍﾙﾌﾟ"},
      {ID_CONTEXT_HELP, "ﾎﾞﾀﾝ、ﾒﾆｭｰ、ｳｨﾝﾄﾞｳのﾍﾙﾌﾟを表示する\nﾍﾙﾌﾟ"},
      {ID_VIEW_TOOLBAR, "ﾂｰﾙ ﾊﾞｰを表示または非表示にする\nﾂｰﾙ ﾊﾞｰ"},
      {ID_VIEW_STATUS_BAR, "ｽﾃｰﾀｽ ﾊﾞｰを表示または非表示にする\nｽﾃｰﾀｽ ﾊﾞｰ"},
      {ID_LAYOUT_SETTINGS, "配置の設定を行う\n配置の設定"},
      {ID_FONT_SETTINGS, "ﾌｫﾝﾄの設定を行う\nﾌｫﾝﾄの設定"},
      {ID_PRINTER_SETTINGS, "ﾌﾟﾘﾝﾀの設定を行う\nﾌﾟﾘﾝﾀの設定"},
      {ID_NEXT_SHEET, "次のﾍﾟｰｼﾞを表示する\n次のﾍﾟｰｼﾞ"},
      {ID_PREV_SHEET, "前のﾍﾟｰｼﾞを表示する\n前のﾍﾟｰｼﾞ"},
      {ID_TOGGLE_RESIDENT, "常駐して監視ﾌｫﾙﾀﾞのﾌｧｲﾙを印刷する\n常駐"},
  };
  return table;
}

}  // namespace

// The result points into a static vector that is never changed after it is built, so it stays
// valid for the rest of the run and the caller must not delete it. Null means that no menu has
// this id.
const Menu* FindMenu(int id) {
  static const std::vector<Menu> menus = BuildMenus();
  for (const Menu& m : menus)
    if (m.id == id) return &m;
  return nullptr;
}

// Searches the dialogs by id as FindMenu does the menus, with the same ownership: the pointer
// belongs to the static vector, and null stands for an unknown id.
const DialogTemplate* FindDialog(int id) {
  // The lambda is called on the spot, so the templates are filled in once, during the first call,
  // and later calls go straight to the search.
  static const std::vector<DialogTemplate> dialogs = [] {
    DialogTemplate about;
    about.id = IDD_ABOUTBOX;
    about.caption = "Folvetのﾊﾞｰｼﾞｮﾝ情報";
    about.font_points = 9;
    about.font_face = "ＭＳ Ｐゴシック";
    about.cx = 166;
    about.cy = 87;
    // The four numbers are position and then size, in the same units as cx and cy: the OK button
    // ends at 58 + 50 = 108 of 166 across and at 66 + 14 = 80 of 87 down. The version line starts
    // empty and has an id of its own, so that its text can be set later.
    about.controls = {{DialogControl::kIcon, -1, "128", 11, 17, 20, 21},
                      {DialogControl::kStatic, IDC_VERSION, "", 40, 10, 119, 8},
                      {DialogControl::kDefPushButton, IDOK, "OK", 58, 66, 50, 14}};
    DialogTemplate layout;
    layout.id = IDD_LAYOUT;
    layout.caption = "配置の設定";
    layout.font_face = "ＭＳ Ｐゴシック";
    layout.font_points = 9;
    layout.cx = 187;
    layout.cy = 227;
    // Apart from -1, which many labels share and which therefore can't identify a control, each id
    // occurs once in this dialog. Every up-down control follows its edit field and has the next
    // id, as with 1004 and 1005. It also overlaps the field's right edge by one unit: the field
    // ends at 31 + 26 = 57 and the arrows start at 56. Moving or renumbering a field means doing
    // the same to its partner. Ids 1 and 2 are the values of IDOK and IDCANCEL.
    layout.controls = {
        {DialogControl::kStatic, -1, "出力セットの名称", 7, 10, 57, 8},
        {DialogControl::kCombo, 1001, "", 66, 7, 74, 63},
        {DialogControl::kPushButton, 3, "削除", 148, 7, 32, 13},
        {DialogControl::kCheckBox, 1034, "常駐する", 7, 28, 42, 10},
        {DialogControl::kEdit, 1028, "", 66, 25, 74, 14},
        {DialogControl::kPushButton, 1029, "参照", 148, 25, 32, 13},
        {DialogControl::kStatic, -1, "桁数", 7, 59, 20, 8},
        {DialogControl::kEdit, 1004, "", 31, 56, 26, 14},
        {DialogControl::kUpDown, 1005, "", 56, 56, 9, 14},
        {DialogControl::kStatic, -1, "行数", 7, 77, 20, 8},
        {DialogControl::kEdit, 1006, "", 31, 74, 26, 14},
        {DialogControl::kUpDown, 1007, "", 56, 74, 9, 14},
        {DialogControl::kStatic, -1, "段組", 7, 95, 20, 8},
        {DialogControl::kEdit, 1008, "", 31, 92, 26, 14},
        {DialogControl::kUpDown, 1009, "", 56, 92, 9, 14},
        {DialogControl::kStatic, -1, "タブ", 7, 114, 20, 8},
        {DialogControl::kEdit, 1024, "", 31, 110, 26, 14},
        {DialogControl::kUpDown, 1025, "", 56, 110, 9, 14},
        {DialogControl::kGroupBox, -1, "余白", 69, 45, 111, 85},
        {DialogControl::kStatic, -1, "上", 105, 59, 12, 8},
        {DialogControl::kEdit, 1010, "", 121, 56, 26, 14},
        {DialogControl::kUpDown, 1011, "", 146, 56, 9, 14},
        {DialogControl::kStatic, -1, "左", 76, 77, 12, 8},
        {DialogControl::kEdit, 1014, "", 92, 74, 26, 14},
        {DialogControl::kUpDown, 1015, "", 117, 74, 9, 14},
        {DialogControl::kStatic, -1, "右", 130, 77, 12, 8},
        {DialogControl::kEdit, 1016, "", 146, 74, 26, 14},
        {DialogControl::kUpDown, 1017, "", 171, 74, 9, 14},
        {DialogControl::kStatic, -1, "下", 105, 95, 12, 8},
        {DialogControl::kEdit, 1012, "", 121, 92, 26, 14},
        {DialogControl::kUpDown, 1013, "", 146, 92, 9, 14},
        {DialogControl::kStatic, -1, "段切り", 92, 113, 25, 8},
        {DialogControl::kEdit, 1026, "", 121, 110, 26, 14},
        {DialogControl::kUpDown, 1027, "", 146, 110, 9, 14},
        {DialogControl::kStatic, -1, "左", 57, 147, 12, 8},
        {DialogControl::kStatic, -1, "中", 102, 146, 12, 8},
        {DialogControl::kStatic, -1, "右", 148, 146, 12, 8},
        {DialogControl::kStatic, -1, "ヘッダー", 7, 161, 31, 8},
        {DialogControl::kEdit, 1018, "", 40, 158, 40, 14},
        {DialogControl::kEdit, 1019, "", 85, 158, 40, 14},
        {DialogControl::kEdit, 1020, "", 131, 158, 40, 14},
        {DialogControl::kStatic, -1, "フッター", 7, 179, 31, 8},
        {DialogControl::kEdit, 1021, "", 40, 175, 40, 14},
        {DialogControl::kEdit, 1022, "", 85, 175, 40, 14},
        {DialogControl::kEdit, 1023, "", 131, 175, 40, 14},
        {DialogControl::kDefPushButton, 1, "OK", 9, 206, 50, 14},
        {DialogControl::kPushButton, 5, "適用", 68, 206, 50, 14},
        {DialogControl::kPushButton, 2, "ｷｬﾝｾﾙ", 127, 206, 50, 14},
    };

    // Ids 1018 to 1020 also occur in the layout dialog, for other controls, so a control id means
    // something only together with its dialog. The button has the value of IDCANCEL although its
    // text is not the usual cancel text.
    DialogTemplate progress;
    progress.id = IDD_PRINT_PROGRESS;
    progress.caption = "印刷";
    progress.font_face = "ＭＳ Ｐゴシック";
    progress.font_points = 9;
    progress.cx = 121;
    progress.cy = 87;
    progress.controls = {
        {DialogControl::kStatic, 1018, "", 5, 10, 110, 8},
        {DialogControl::kStatic, 1019, "", 5, 25, 110, 8},
        {DialogControl::kPushButton, 2, "中断", 35, 45, 50, 14},
        {DialogControl::kProgress, 1020, "", 5, 65, 110, 14},
    };
    return std::vector<DialogTemplate>{about, layout, progress};
  }();
  for (const DialogTemplate& d : dialogs)
    if (d.id == id) return &d;
  return nullptr;
}

// The entries are command ids in display order. 0 is not a command: it marks the gaps that divide
// the buttons into five groups, so code that goes through the list must test for it before looking
// up a prompt or tool tip.
const std::vector<int>& ToolBarButtons(int id) {
  static const std::vector<int> main = {ID_FILE_CLIPBOARD,
                                        ID_FILE_OPEN,
                                        ID_FILE_CLOSE,
                                        0,
                                        ID_PREV_SHEET,
                                        ID_NEXT_SHEET,
                                        0,
                                        ID_FILE_PRINT,
                                        ID_FILE_PRINT_PREVIEW,
                                        0,
                                        ID_LAYOUT_SETTINGS,
                                        ID_FONT_SETTINGS,
                                        ID_PRINTER_SETTINGS,
                                        ID_TOGGLE_RESIDENT,
                                        0,
                                        ID_APP_ABOUT};
  // Static because the function returns a reference; a local empty vector would be gone by the
  // time the caller read it.
  static const std::vector<int> none;
  return id == IDR_MAINFRAME ? main : none;
}

// Pairs key names with command ids for the main frame; any other id, the document menu's included,
// gets the empty list. Several of these commands, such as ID_NEXT_PANE, are in no menu here, so
// this table is the only one in which they appear.
const std::vector<Accelerator>& Accelerators(int id) {
  static const std::vector<Accelerator> main = {
      {"Ctrl+O", ID_FILE_OPEN},       {"Ctrl+P", ID_FILE_PRINT},     {"F1", ID_HELP},
      {"Shift+F1", ID_CONTEXT_HELP},  {"F6", ID_NEXT_PANE},          {"Shift+F6", ID_PREV_PANE},
      {"PgUp", ID_PREV_SHEET},        {"PgDown", ID_NEXT_SHEET},     {"Up", ID_LINE_ABOVE},
      {"Down", ID_LINE_BELOW},        {"Left", ID_LINE_LEFT},        {"Right", ID_LINE_RIGHT},
      {"Shift+Up", ID_PAGE_ABOVE},    {"Shift+Down", ID_PAGE_BELOW}, {"Shift+Left", ID_PAGE_LEFT},
      {"Shift+Right", ID_PAGE_RIGHT}, {"Ctrl+Home", ID_FIRST_SHEET}, {"Ctrl+End", ID_LAST_SHEET}};
  static const std::vector<Accelerator> none;
  return id == IDR_MAINFRAME ? main : none;
}

// The first pane has 0 instead of a string id, and LoadString(0) gives an empty string. The other
// four ids are in the string table, where their texts, such as "CAP", are found.
const std::vector<int>& StatusBarPanes() {
  static const std::vector<int> panes = {0, ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                                         ID_INDICATOR_SCRL};
  return panes;
}

// Returns a copy, so the caller may change it freely. A missing id gives an empty string, which
// callers can't tell from an entry whose text is empty.
std::string LoadString(int id) {
  const auto& table = StringTable();
  auto it = table.find(id);
  return it == table.end() ? std::string() : it->second;
}

// The fallback replaces an empty text as well as a missing one. It must not be null, since a
// std::string is made from it.
std::string LoadString(int id, const char* fallback) {
  std::string s = LoadString(id);
  return s.empty() ? fallback : s;
}

// Without a newline, find gives npos and substr returns the whole text, as for the recent-file
// entries. Cutting at the newline byte can't split a character, because UTF-8 never uses that byte
// inside a longer sequence.
std::string StatusPrompt(int id) {
  std::string s = LoadString(id);
  return s.substr(0, s.find('\n'));
}

// The counterpart of StatusPrompt: everything after the first newline, further newlines included.
// A text without a newline has no tool tip and gives an empty string, not the status text again.
std::string ToolTip(int id) {
  std::string s = LoadString(id);
  std::size_t nl = s.find('\n');
  return nl == std::string::npos ? std::string() : s.substr(nl + 1);
}

// Shorthand for texts with one argument. It fills every %1, while a %2 in the format stays visible
// as it is.
std::string FormatString(const std::string& format, const std::string& arg) {
  return FormatString(format, std::vector<std::string>{arg});
}

// Goes over the format once and never scans what it has inserted, so a file called "a%2.txt"
// passed as %1 keeps its name even when there is a second argument. A marker is one digit long:
// "%10" is the first argument followed by "0". A marker without an argument is copied unchanged,
// so with two arguments "%3 MB" stays "%3 MB". There is no escape, and "%%" comes out as both
// signs.
std::string FormatString(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // At the last byte there is no next one; the zero fails the digit test, so a lone "%" at the
    // end is copied like other text.
    const char next = i + 1 < format.size() ? format[i + 1] : '\0';
    // The digit test comes first, so the index is between 0 and 8 when it is compared with the
    // number of arguments: "%3" gives index 2 and needs at least three.
    if (format[i] == '%' && next >= '1' && next <= '9' &&
        static_cast<std::size_t>(next - '1') < args.size()) {
      out += args[next - '1'];  // an argument's own "%" signs stay as they are
      // Skips the digit, which belongs to the marker and would otherwise be copied after the
      // argument.
      ++i;
    } else {
      out += format[i];
    }
  }
  return out;
}

// A text id of 0 means that the status brings its own message; otherwise the text comes from the
// table, filled with the status's arguments. The result can be empty, when the message is empty or
// the id has no entry. QuietHost::Open relies on that and then shows IDS_FILE_OPEN_FAILED with the
// path instead.
std::string StatusText(const platform::Status& status) {
  if (status.text_id() == 0) return status.message();
  return FormatString(LoadString(status.text_id()), status.text_args());
}

}  // namespace folvet::res
