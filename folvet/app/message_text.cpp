/*
 * Builds the plain error box and writes a box to standard error, where line breaks inside the
 * caption or text become spaces so that each stays on one line.
 */
#include "folvet/app/message_text.h"

#include <cstdio>

#include "folvet/res/resource.h"
#include "folvet/res/resources.h"

namespace folvet {
namespace {

std::string OneLine(std::string s) {
  // A "\r\n" becomes two spaces.
  for (char& c : s)
    if (c == '\n' || c == '\r') c = ' ';
  return s;
}

}  // namespace

void EchoMessageBox(const MessageBoxRequest& request) {
  std::fprintf(stderr, "%s\n%s\n", OneLine(request.caption).c_str(), OneLine(request.text).c_str());
  std::fflush(stderr);
}

MessageBoxRequest ErrorBox(const std::string& text) {
  MessageBoxRequest r;
  r.caption = res::LoadString(res::IDS_TITLE);
  r.text = text;
  r.icon = MbIcon::kWarning;
  return r;
}

}  // namespace folvet
