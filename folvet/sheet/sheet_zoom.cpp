/*
 * Chooses the zoom and places the sheet on the desk around it. In and Out step through a fixed
 * list, while ToString and Parse convert a zoom to text and back. LayOutDesk turns any mode into a
 * clamped scale, then derives paper size, scrollable content size and paper position from it, in
 * that order.
 */
#include "folvet/sheet/sheet_zoom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace folvet {
namespace {

// The steps Ctrl++ and Ctrl+- walk through; the ends are kMin and kMax.
constexpr std::array<double, 17> kSteps = {0.1,  0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0, 1.1,
                                           1.25, 1.5,  1.75, 2.0, 3.0,  4.0,  6.0, 8.0};

// A step counts as reached when the scale is within this of it, so that 0.6667 from a
// fit mode steps on to 0.75 rather than landing on 0.67 again.
constexpr double kSame = 0.005;

// Centres the paper when that leaves more than the margin on each side; otherwise, also when the
// paper is larger than the client area, it starts at the margin.
int Place(int client, int paper) {
  const int spare = client - paper;
  return spare > 2 * kDeskMargin ? spare / 2 : kDeskMargin;
}

}  // namespace

SheetZoom SheetZoom::Factor(double f) {
  // Clamping cannot repair a NaN, so non-finite values become 1.0 first.
  if (!std::isfinite(f)) f = 1.0;
  return {ZoomMode::kFactor, std::clamp(f, kMin, kMax)};
}

SheetZoom SheetZoom::In(double current) {
  for (double s : kSteps)
    if (s > current + kSame) return Factor(s);
  return Factor(kMax);
}

SheetZoom SheetZoom::Out(double current) {
  // Walks down from the largest step: 0.6667 skips 0.67 as already reached and gives 0.5.
  for (auto it = kSteps.rbegin(); it != kSteps.rend(); ++it)
    if (*it < current - kSame) return Factor(*it);
  return Factor(kMin);
}

std::string SheetZoom::ToString() const {
  if (mode == ZoomMode::kFitWidth) return "width";
  if (mode == ZoomMode::kFitSheet) return "sheet";
  char text[32];
  std::snprintf(text, sizeof text, "%g", factor);
  return text;
}

std::optional<SheetZoom> SheetZoom::Parse(const std::string& text) {
  if (text == "width") return SheetZoom{ZoomMode::kFitWidth, 1.0};
  if (text == "sheet") return SheetZoom{ZoomMode::kFitSheet, 1.0};
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double f = std::strtod(text.c_str(), &end);
  // Requiring the whole text to be consumed rejects "1.5x". Values out of range are refused here,
  // not clamped as in Factor.
  if (end != text.c_str() + text.size() || !std::isfinite(f) || f < kMin || f > kMax)
    return std::nullopt;
  return Factor(f);
}

DeskLayout LayOutDesk(const SheetZoom& zoom, double sheet_w, double sheet_h, int client_w,
                      int client_h) {
  DeskLayout d;
  // A window smaller than its margins still leaves one unit of room, keeping fit scales positive.
  const double room_w = std::max(1, client_w - 2 * kDeskMargin);
  const double room_h = std::max(1, client_h - 2 * kDeskMargin);
  switch (zoom.mode) {
    case ZoomMode::kFactor:
      d.scale = zoom.factor;
      break;
    case ZoomMode::kFitWidth:
      d.scale = sheet_w > 0 ? room_w / sheet_w : 1.0;
      break;
    case ZoomMode::kFitSheet:
      // The smaller ratio makes both sides fit: room 800 by 600 and sheet 400 by 500 give min(2.0,
      // 1.2) = 1.2.
      d.scale = sheet_w > 0 && sheet_h > 0 ? std::min(room_w / sheet_w, room_h / sheet_h) : 1.0;
      break;
  }
  d.scale = std::clamp(d.scale, SheetZoom::kMin, SheetZoom::kMax);
  d.paper_w = static_cast<int>(std::lround(sheet_w * d.scale));
  d.paper_h = static_cast<int>(std::lround(sheet_h * d.scale));
  d.content_w = std::max(client_w, d.paper_w + 2 * kDeskMargin);
  d.content_h = std::max(client_h, d.paper_h + 2 * kDeskMargin);
  d.paper_x = Place(client_w, d.paper_w);
  d.paper_y = Place(client_h, d.paper_h);
  return d;
}

}  // namespace folvet
