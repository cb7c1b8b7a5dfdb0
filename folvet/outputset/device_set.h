// One output set: the page grid, margins, text columns, tab width, header and
// footer formats, watched folder, print font and printer of a named layout.
// A plain value; CDeviceSetDlg holds the current one and the store loads and saves it.
#pragma once

#include <optional>
#include <string>

#include "platform/logfont.h"

namespace folvet {

struct CDeviceSet {
  std::string Name;
  int Col = 0;
  int Row = 0;
  int Dan = 0;
  int Tab = 0;
  int SpaceAbove = 0;
  int SpaceBelow = 0;
  int SpaceLeft = 0;
  int SpaceRight = 0;
  int SpaceDan = 0;
  std::string HeaderLeft, HeaderCenter, HeaderRight;
  std::string FooterLeft, FooterCenter, FooterRight;
  std::string Folder;
  bool Check = false;
  platform::LogFont Font;
  std::string Driver;
  std::string Device;
  std::string Output;
  // The printer's settings block (see the printing layer for its layout); absent when
  // there is no printer.
  std::optional<std::string> DevMode;
  // Printable area of the set's printer in whole millimetres; measured, never stored.
  int HorzSize = 0;
  int VertSize = 0;
  bool SizeValid = false;
};

}  // namespace folvet
