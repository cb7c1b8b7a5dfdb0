#include "platform/dialog_fit.h"

#include <algorithm>
#include <cstddef>

namespace platform {

namespace {

// One direction of the layout: x with widths, or y with heights.
struct Axis {
  int FitRect::*pos;
  int FitRect::*size;
  int FitBox::*need;
  int lead_inner;  // index into FitBox::inner of the edge before and after
  int trail_inner;
  int min_gap;
  int lead_margin;
  int trail_margin;
};

int End(const FitRect& r, const Axis& a) {
  return r.*a.pos + r.*a.size;
}

bool Overlap(int a0, int a1, int b0, int b1) {
  return a0 < b1 && b0 < a1;
}

bool Contains(const FitBox& frame, const FitBox& box) {
  if (!frame.frame || &frame == &box) return false;
  const int cx2 = 2 * box.place.x + box.place.w;
  const int cy2 = 2 * box.place.y + box.place.h;
  return cx2 > 2 * frame.place.x && cx2 < 2 * frame.place.right() && cy2 > 2 * frame.place.y &&
         cy2 < 2 * frame.place.bottom();
}

struct Before {
  std::size_t first, second;
  int gap;
};
struct Framed {
  std::size_t frame, box;
  int lead, trail;
};
// Boxes whose leading edges line up in the template (a row of buttons, a column of
// labels) keep them lined up.
struct Aligned {
  std::size_t first, second;
};

// Lays out one axis. `across` says for each pair whether they share room on the other
// axis (then the one before must stay before the other with at least its gap).
template <typename Across>
void FitAxis(const std::vector<FitBox>& boxes, const Axis& a, int template_extent,
             const Across& across, std::vector<FitRect>& out, int& extent) {
  const std::size_t n = boxes.size();
  std::vector<Before> before;
  std::vector<Framed> framed;
  std::vector<Aligned> aligned;
  for (std::size_t i = 0; i < n; ++i) {
    const FitBox& bi = boxes[i];
    if (bi.attached) continue;
    const FitRect& ti = bi.place;
    out[i].*a.pos = ti.*a.pos;
    out[i].*a.size = std::max(ti.*a.size, bi.*a.need);
    for (std::size_t j = 0; j < n; ++j) {
      const FitBox& bj = boxes[j];
      if (i == j || bj.attached) continue;
      const FitRect& tj = bj.place;
      if (Contains(bi, bj)) {
        framed.push_back({i, j, std::max(tj.*a.pos - ti.*a.pos, bi.inner[a.lead_inner]),
                          std::max(End(ti, a) - End(tj, a), bi.inner[a.trail_inner])});
      } else if (!Contains(bj, bi) && End(ti, a) <= tj.*a.pos && across(i, j)) {
        before.push_back({i, j, std::max(tj.*a.pos - End(ti, a), a.min_gap)});
      } else if (i < j && !Contains(bj, bi) && ti.*a.pos == tj.*a.pos) {
        aligned.push_back({i, j});
      }
    }
    // Off the dialog's leading edge by the platform's margin, unless the template puts
    // the control flush against it.
    if (ti.*a.pos > 0) out[i].*a.pos = std::max(out[i].*a.pos, a.lead_margin);
  }
  // Every rule only pushes forward and follows the template's order, so this settles;
  // the bound only guards against a template that is not what it should be.
  for (int round = 0; round < 1000; ++round) {
    bool moved = false;
    auto raise = [&moved](int& value, int least) {
      if (value < least) {
        value = least;
        moved = true;
      }
    };
    for (const Before& b : before) raise(out[b.second].*a.pos, End(out[b.first], a) + b.gap);
    for (const Framed& f : framed) {
      raise(out[f.box].*a.pos, out[f.frame].*a.pos + f.lead);
      raise(out[f.frame].*a.size, End(out[f.box], a) + f.trail - out[f.frame].*a.pos);
    }
    for (const Aligned& l : aligned) {
      raise(out[l.first].*a.pos, out[l.second].*a.pos);
      raise(out[l.second].*a.pos, out[l.first].*a.pos);
    }
    if (!moved) break;
  }
  extent = template_extent;
  for (std::size_t i = 0; i < n; ++i) {
    if (boxes[i].attached) continue;
    const int trail = template_extent - End(boxes[i].place, a);
    extent = std::max(extent, End(out[i], a) + (trail <= 0 ? 0 : std::max(trail, a.trail_margin)));
  }
}

}  // namespace

FitResult FitDialog(const std::vector<FitBox>& boxes, int width, int height,
                    const FitSpacing& spacing) {
  FitResult result;
  result.places.resize(boxes.size());
  for (std::size_t i = 0; i < boxes.size(); ++i) result.places[i] = boxes[i].place;

  const Axis x{&FitRect::x, &FitRect::w,        &FitBox::need_w, 0,
               2,           spacing.horizontal, spacing.left,    spacing.right};
  const Axis y{&FitRect::y, &FitRect::h,      &FitBox::need_h, 1,
               3,           spacing.vertical, spacing.top,     spacing.bottom};
  // Side by side: sharing rows in the template.
  FitAxis(
      boxes, x, width,
      [&boxes](std::size_t i, std::size_t j) {
        const FitRect &a = boxes[i].place, &b = boxes[j].place;
        return Overlap(a.y, a.bottom(), b.y, b.bottom());
      },
      result.places, result.width);
  // One above the other: sharing columns in the template or after the columns grew.
  FitAxis(
      boxes, y, height,
      [&boxes, &result](std::size_t i, std::size_t j) {
        const FitRect &a = boxes[i].place, &b = boxes[j].place;
        const FitRect &fa = result.places[i], &fb = result.places[j];
        return Overlap(a.x, a.right(), b.x, b.right()) ||
               Overlap(fa.x, fa.right(), fb.x, fb.right());
      },
      result.places, result.height);
  return result;
}

}  // namespace platform
