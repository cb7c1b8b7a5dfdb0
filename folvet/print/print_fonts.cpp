#include "folvet/print/print_fonts.h"

namespace folvet {

// The device context finds and reads its fonts itself (fontconfig, FreeType), lazily:
// nothing to make ready.
struct PrintFontSession::State {};

PrintFontSession::PrintFontSession(int&, char**, Note, const std::string&) {}

PrintFontSession::~PrintFontSession() = default;

}  // namespace folvet
