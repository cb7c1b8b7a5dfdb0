// Resource and command identifiers of Folvet: menus, icons, dialogs, strings and the
// command ids shared by menus, the tool bar, accelerators and the notification-area menu.
#pragma once

namespace folvet::res {

// Menus, tool bar, accelerators, icons and the document template share these ids.
constexpr int IDR_MAINFRAME = 128;   // menu, accelerators, tool bar, icon, title string
constexpr int IDR_FOLVETTYPE = 129;  // document menu, document icon, template string
constexpr int IDI_TRAY = 130;        // icon shown in the notification area
constexpr int IDR_TRAYMENU = 131;    // notification-area menu
constexpr int IDR_SCROLLKEYS = 135;  // never shown: names the scroll commands

constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_LAYOUT = 130;          // the layout dialog (CLayoutDialog)
constexpr int IDD_PRINT_PROGRESS = 133;  // the print progress dialog (CPrintProgressDlg)
constexpr int IDC_VERSION = 1035;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Strings.
constexpr int IDS_TITLE = 128;        // "Folvet"
constexpr int IDS_DOCTEMPLATE = 129;  // document template string
constexpr int IDS_VERSION = 130;      // "Folvet Ver1.0"
constexpr int IDS_APPNAME = 57344;    // application name under the company key
constexpr int IDS_FILE_NOT_FOUND = 61700;
constexpr int IDS_FILE_OPEN_FAILED = 61701;
constexpr int IDS_PRINT_START_FAILED = 61702;
constexpr int IDS_PRINT_FAILED = 61703;   // a job that had started did not complete
constexpr int IDS_PRINT_WRITTEN = 61704;  // status bar after a job wrote a PDF
constexpr int IDS_PREVIEW_PAGE_DESC = 61508;
constexpr int IDS_PRINT_FILE_EXT = 61509;
constexpr int IDS_PRINT_FILE_NAME = 61510;
constexpr int IDS_PRINT_FILE_FILTER = 61511;
constexpr int IDS_PRINT_FILE_CAPTION = 61512;
constexpr int IDS_ALL_FILES_FILTER = 61440;
// The layout dialog's folder field: a folder alone never yields a file.
constexpr int IDS_FOLDER_PATTERN_HINT = 61800;
// The font dialog's emphasis boxes, offered for every face (drawn synthetically where the
// face has no such style).
// The grid of one text column under the layout dialog's fields (%1 cells x %2 lines), the
// same when the layout leaves no room and printing narrows it, and the question before such
// a layout is saved.
constexpr int IDS_LAYOUT_GRID = 61803;
constexpr int IDS_LAYOUT_GRID_NARROWED = 61804;
constexpr int IDS_LAYOUT_NO_ROOM = 61805;
constexpr int IDS_FONT_BOLD = 61801;
constexpr int IDS_FONT_ITALIC = 61802;
constexpr int IDS_IDLE_MESSAGE = 57345;  // status bar text when nothing is highlighted
// Why a document cannot be opened or read (%1 is the file's path).
constexpr int IDS_OPEN_NOT_FOUND = 61710;
constexpr int IDS_OPEN_ACCESS_DENIED = 61711;
constexpr int IDS_OPEN_SYSTEM_ERROR = 61712;  // %2: the system's reason
constexpr int IDS_OPEN_NOT_REGULAR = 61713;
constexpr int IDS_OPEN_BEING_WRITTEN = 61714;
constexpr int IDS_OPEN_TOO_LARGE = 61715;  // %2 MB needed, %3 MB there
constexpr int IDS_OUT_OF_MEMORY = 61716;
constexpr int IDS_READ_ERROR = 61717;  // %1: the system's reason
// The print progress dialog's two lines (%1: the document's title, the printer's port).
constexpr int IDS_PRINTING_DOCUMENT = 61718;
constexpr int IDS_PRINTING_ON = 61719;
// The command line's texts on standard output and standard error.
constexpr int IDS_CLI_USAGE = 61900;           // --help
constexpr int IDS_CLI_UNKNOWN_OPTION = 61901;  // %1: the option
constexpr int IDS_CLI_MISSING_VALUE = 61902;   // %1: the option
constexpr int IDS_CLI_NOTHING_TO_PRINT = 61903;
constexpr int IDS_CLI_ONE_FILE_FOR_OUTPUT = 61904;
constexpr int IDS_CLI_TRY_HELP = 61905;
constexpr int IDS_CLI_NO_SUCH_QUEUE = 61906;  // %1: the queue
constexpr int IDS_CLI_STDIN_FAILED = 61907;   // %1: the reason
constexpr int IDS_CLI_STDOUT_FAILED = 61908;  // %1: the reason
constexpr int IDS_CLI_NO_WINDOW = 61909;      // %1: the window's module, %2: the reason
// The CUPS filter's "ERROR:" and "INFO:" lines.
constexpr int IDS_FILTER_USAGE = 61920;
constexpr int IDS_FILTER_BAD_COPIES = 61921;    // %1: the argument
constexpr int IDS_FILTER_BAD_SET_NAME = 61922;  // %1: the value
constexpr int IDS_FILTER_NO_SUCH_SET = 61923;   // %1: the name
constexpr int IDS_FILTER_NO_TEMP = 61924;       // %1: the reason
constexpr int IDS_FILTER_READ_FAILED = 61925;   // %1: the reason
constexpr int IDS_FILTER_WRITE_FAILED = 61926;  // %1: the reason
constexpr int IDS_FILTER_CANCELLED = 61927;
constexpr int IDS_FILTER_DONE = 61928;  // %1: the sheets written

// Commands of the application, frame and documents.
constexpr int ID_FILE_CLIPBOARD = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_FILE_MRU_FILE1 = 57616;  // ..57619 for the four recent files
constexpr int ID_FILE_MRU_FILE4 = 57619;
constexpr int ID_WINDOW_NEW = 57648;
constexpr int ID_WINDOW_ARRANGE = 57649;
constexpr int ID_WINDOW_CASCADE = 57650;
constexpr int ID_WINDOW_TILE_HORZ = 57651;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_HELP_INDEX = 57666;
constexpr int ID_HELP_FINDER = 57667;
constexpr int ID_CONTEXT_HELP = 57669;
constexpr int ID_HELP = 57670;
constexpr int ID_DEFAULT_HELP = 57671;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;
constexpr int ID_VIEW_TOOLBAR = 59392;
constexpr int ID_VIEW_STATUS_BAR = 59393;

constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;
constexpr int ID_INDICATOR_KANA = 59142;

constexpr int ID_LAYOUT_SETTINGS = 32771;
constexpr int ID_FONT_SETTINGS = 32772;
constexpr int ID_PRINTER_SETTINGS = 32773;
constexpr int ID_NEXT_SHEET = 32777;
constexpr int ID_PREV_SHEET = 32778;
constexpr int ID_TOGGLE_RESIDENT = 32780;
constexpr int ID_LINE_ABOVE = 32782;
constexpr int ID_LINE_BELOW = 32783;
constexpr int ID_LINE_LEFT = 32784;
constexpr int ID_LINE_RIGHT = 32785;
constexpr int ID_PAGE_ABOVE = 32786;
constexpr int ID_PAGE_BELOW = 32787;
constexpr int ID_PAGE_LEFT = 32788;
constexpr int ID_PAGE_RIGHT = 32789;
// The first and the last sheet (Ctrl+Home, Ctrl+End): with thousands of sheets, stepping
// one by one is no way to reach the end.
constexpr int ID_FIRST_SHEET = 32790;
constexpr int ID_LAST_SHEET = 32791;

// Window-message numbers that still mean something here (notification callbacks).
constexpr int WM_USER = 0x0400;
constexpr int WM_LBUTTONUP = 0x0202;
constexpr int WM_RBUTTONUP = 0x0205;

}  // namespace folvet::res
