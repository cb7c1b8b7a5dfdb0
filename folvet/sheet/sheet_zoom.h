// How the window shows a sheet: the zoom the user chose (a factor of the real size, or
// fit the window's width, or fit the whole sheet) and where the sheet lands on the grey
// desk at a given window size. Plain numbers in device pixels, no widgets, so the view's
// geometry can be checked without a screen. Value types; any thread.
#pragma once

#include <optional>
#include <string>

namespace folvet {

enum class ZoomMode { kFactor, kFitWidth, kFitSheet };

struct SheetZoom {
  ZoomMode mode = ZoomMode::kFactor;
  double factor = 1.0;  // kFactor only: 1 is the sheet's real size

  static constexpr double kMin = 0.1;
  static constexpr double kMax = 8.0;

  static SheetZoom RealSize() { return {}; }
  static SheetZoom Factor(double f);  // clamped to [kMin, kMax]
  // The next step above or below `current`, the scale shown now (which a fit mode sets).
  static SheetZoom In(double current);
  static SheetZoom Out(double current);

  // The form kept in the profile: "width", "sheet" or the factor ("1", "0.5").
  std::string ToString() const;
  // nullopt for anything else, so a damaged value falls back to real size.
  static std::optional<SheetZoom> Parse(const std::string& text);

  bool operator==(const SheetZoom& o) const { return mode == o.mode && factor == o.factor; }
};

// The sheet's place in the window's scrolled content, in device pixels.
struct DeskLayout {
  double scale = 1.0;  // 1: real size
  int paper_x = 0;     // top-left corner of the sheet in content coordinates
  int paper_y = 0;
  int paper_w = 0;
  int paper_h = 0;
  int content_w = 0;  // the scrolled extent: never smaller than the window
  int content_h = 0;
};

// Desk around the sheet on every side, in device pixels (room for the edge and shadow).
constexpr int kDeskMargin = 16;

// Lays a sheet of `sheet_w` by `sheet_h` pixels at real size out in a window (viewport)
// of `client_w` by `client_h` pixels: scaled by the zoom, centred where the window is
// larger than the sheet and its margins, otherwise kDeskMargin from the content's edge.
DeskLayout LayOutDesk(const SheetZoom& zoom, double sheet_w, double sheet_h, int client_w,
                      int client_h);

}  // namespace folvet
