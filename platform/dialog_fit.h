// Fitting a dialog template to the texts it shows: the controls keep the template's
// places, order and gaps, but a control that needs more room than the template gives it
// grows, what stands to its right or below it moves along, edges that line up in the
// template stay lined up, frames grow around what they frame, and the dialog grows
// around everything. Plain numbers in pixels, no toolkit:
// the Qt builder (platform/qt/dialog_template.h) measures the needs and applies the
// result. Pure functions, any thread.
#pragma once

#include <vector>

namespace platform {

struct FitRect {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }
  int bottom() const { return y + h; }
  bool operator==(const FitRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

// One control: where the template puts it and the least size its content needs.
struct FitBox {
  FitRect place;
  int need_w = 0;
  int need_h = 0;
  // A frame (group box) draws around the boxes whose centre lies inside it; `inner` is
  // the least room between its edges and what it frames (left, top, right, bottom).
  bool frame = false;
  int inner[4] = {0, 0, 0, 0};
  // Laid out by its owner (an up-down that rides on its edit): it keeps its template
  // place here and constrains nothing.
  bool attached = false;
};

// The platform's spacing between neighbouring controls and margins at the dialog's edges.
// A template gap that is smaller than these grows to them; a control that the template
// puts flush against an edge of the dialog stays flush.
struct FitSpacing {
  int horizontal = 6;
  int vertical = 6;
  int left = 9, top = 9, right = 9, bottom = 9;
};

struct FitResult {
  std::vector<FitRect> places;  // in the order of the boxes
  int width = 0;
  int height = 0;
};

// `width` x `height` is the template's size of the dialog in pixels.
FitResult FitDialog(const std::vector<FitBox>& boxes, int width, int height,
                    const FitSpacing& spacing);

}  // namespace platform
