/*
 * Converts points, lengths and rectangles between logical units and device pixels. Mapping
 * computes in double and rounds only points, while lengths stay fractional. DeviceContext's
 * rectangle overloads send two corners through its virtual point conversions, so the concrete
 * context decides the mapping.
 */
#include "platform/dc.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Rounds a device or logical coordinate to the nearest int, saturating instead of
// overflowing for coordinates far outside any surface.
int RoundToInt(double v) {
  if (!(v == v)) return 0;  // NaN
  constexpr double kMax = std::numeric_limits<int>::max();
  constexpr double kMin = std::numeric_limits<int>::min();
  // Out-of-range values must leave before the cast below, which is undefined for results int
  // cannot hold.
  if (v >= kMax) return std::numeric_limits<int>::max();
  if (v <= kMin) return std::numeric_limits<int>::min();
  return static_cast<int>(std::lround(v));
}

}  // namespace

Rect PictureRectAt(Point dest, Size size, bool y_up) {
  const auto clamp = [](std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
  };
  // Widened before negating, since -INT_MIN overflows int. With y_up, dest.y 100 and cy 40 give
  // bottom 60.
  const std::int64_t down = y_up ? -std::int64_t{size.cy} : std::int64_t{size.cy};
  return Rect{dest.x, dest.y, clamp(std::int64_t{dest.x} + size.cx), clamp(dest.y + down)};
}

Rect Rect::Normalized() const {
  return Rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
              std::max(top, bottom)};
}

Rect Rect::Intersect(const Rect& a, const Rect& b) {
  Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
         std::min(a.bottom, b.bottom)};
  // Spans 0..10 and 20..30 give left 20, right 10; such inverted results become all zeros.
  if (r.IsEmpty()) return Rect{};
  return r;
}

double Mapping::LengthToDeviceX(double v) const {
  return std::fabs(v * ScaleX());
}
double Mapping::LengthToDeviceY(double v) const {
  // ScaleY is negative in kLoMetric, so fabs keeps the length positive.
  return std::fabs(v * ScaleY());
}
double Mapping::LengthToLogicalX(double v) const {
  return std::fabs(v / ScaleX());
}
double Mapping::LengthToLogicalY(double v) const {
  return std::fabs(v / ScaleY());
}

Point Mapping::LPtoDP(Point p) const {
  return Point{RoundToInt(ToDeviceX(p.x)), RoundToInt(ToDeviceY(p.y))};
}

Point Mapping::DPtoLP(Point p) const {
  // Rounding loses detail: at 96 dpi in kLoMetric, logical x 1 becomes pixel 0 and returns as 0.
  return Point{RoundToInt(ToLogicalX(p.x)), RoundToInt(ToLogicalY(p.y))};
}

Rect DeviceContext::LPtoDP(const Rect& r) const {
  Point a = LPtoDP(Point{r.left, r.top});
  Point b = LPtoDP(Point{r.right, r.bottom});
  return Rect{a.x, a.y, b.x, b.y};
}

Rect DeviceContext::DPtoLP(const Rect& r) const {
  Point a = DPtoLP(Point{r.left, r.top});
  Point b = DPtoLP(Point{r.right, r.bottom});
  // Corners keep their roles without normalising, so a kLoMetric result can have top above bottom
  // numerically.
  return Rect{a.x, a.y, b.x, b.y};
}

}  // namespace platform
