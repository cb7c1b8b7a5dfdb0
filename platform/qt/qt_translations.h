// Qt's own texts in our dialogs (the file dialog, the print dialog and its properties,
// message box buttons) in the language of the program's interface: Debian's catalogue of
// Qt's strings, completed by a small table of ours for the texts it lacks. The
// translators belong to the application object. User-interface thread only.
#pragma once

#include <QString>

namespace platform {

// Installs the Japanese texts of Qt when `japanese` is true; English needs none. Call
// once, after the QApplication exists.
void InstallQtTranslations(bool japanese);

// Our own Japanese text for a string of Qt's, "" when the table has none; what the
// translator installed above answers when Debian's catalogue is silent.
QString SupplementaryJapaneseText(const char* context, const char* source);

}  // namespace platform
