// The device context both programs draw through: a window, a print-preview page, a
// printer page and an offscreen bitmap all take the same calls. Coordinates are logical
// units of the selected mapping mode; the context never owns the pictures it draws.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/logfont.h"

namespace platform {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point& o) const { return x == o.x && y == o.y; }
  bool operator!=(const Point& o) const { return !(*this == o); }
};

struct Size {
  int cx = 0;
  int cy = 0;
  bool operator==(const Size& o) const { return cx == o.cx && cy == o.cy; }
  bool operator!=(const Size& o) const { return !(*this == o); }
};

// A rectangle as the programs keep it: right and bottom are exclusive, and in
// MM_LOMETRIC a rectangle that runs downwards has bottom < top.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  // True when the rectangle covers nothing (also when it is inverted).
  bool IsEmpty() const { return right <= left || bottom <= top; }
  // The same rectangle with left <= right and top <= bottom.
  Rect Normalized() const;
  // The common part of two normalised rectangles; empty (all 0) when they do not meet.
  static Rect Intersect(const Rect& a, const Rect& b);

  bool operator==(const Rect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const Rect& o) const { return !(*this == o); }
};

// Where a picture copied at its own size from `dest` lands: `size` pixels across and down
// the page (y falls in MM_LOMETRIC). Worked out in 64 bits and clamped to the int range,
// so a picture placed near the end of that range never overflows a coordinate.
Rect PictureRectAt(Point dest, Size size, bool y_up);

// A colour value with red in the lowest byte, green in the next and blue above it.
using ColorRef = std::uint32_t;
constexpr ColorRef Rgb(int r, int g, int b) {
  return static_cast<ColorRef>(r & 0xFF) | (static_cast<ColorRef>(g & 0xFF) << 8) |
         (static_cast<ColorRef>(b & 0xFF) << 16);
}
constexpr int RedOf(ColorRef c) {
  return static_cast<int>(c & 0xFF);
}
constexpr int GreenOf(ColorRef c) {
  return static_cast<int>((c >> 8) & 0xFF);
}
constexpr int BlueOf(ColorRef c) {
  return static_cast<int>((c >> 16) & 0xFF);
}

enum class MapMode {
  kText,      // MM_TEXT: one unit is one device pixel, y grows downwards
  kLoMetric,  // MM_LOMETRIC: one unit is 0.1 mm, y grows upwards
};

enum class BkMode { kTransparent, kOpaque };

// DrawText formats. Values are those the programs store and compare.
constexpr unsigned DT_TOP = 0x0000;
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;  // with DT_SINGLELINE only
constexpr unsigned DT_BOTTOM = 0x0008;   // with DT_SINGLELINE only
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;  // measure into the rectangle, draw nothing

struct Pen {
  enum class Style { kSolid, kNull };
  Style style = Style::kSolid;
  int width = 0;  // logical units; 0 draws one device pixel wide
  ColorRef color = Rgb(0, 0, 0);
  bool operator==(const Pen& o) const {
    return style == o.style && width == o.width && color == o.color;
  }
};

// Font measurements in logical units (always positive, also in MM_LOMETRIC).
struct TextMetrics {
  int height = 0;  // ascent + descent
  int ascent = 0;
  int descent = 0;
  int ave_char_width = 0;
};

// One character of a glyph run: its UTF-8 text and the cell rectangle (one or more
// character cells) it is centred in, top-aligned.
struct CellGlyph {
  std::string text;
  Rect cell;
};

// A picture's pixels as rows of 8-bit red, green and blue, top row first.
struct RgbPixels {
  int width = 0;
  int height = 0;
  std::string rgb;
};

// A decoded raster image or metafile, made by a PictureLoader and drawn by the
// device context of the same family. Size is in pixels for an image and in the
// picture's own frame units for a metafile.
class Picture {
 public:
  virtual ~Picture() = default;
  virtual Size GetSize() const = 0;
  virtual bool IsMetafile() const = 0;
  // The picture as pixels on white paper (what is transparent shows white), for device
  // contexts that draw without the picture's own family (a PDF of our own): an image at
  // its own size, a metafile drawn `metafile_size` pixels large. Empty when the picture
  // cannot give its pixels.
  virtual RgbPixels ToRgb(Size metafile_size) const {
    (void)metafile_size;
    return {};
  }
};

// Reads pictures from files. Both calls return null for a file that is missing,
// unreadable or damaged; the caller skips what it cannot load.
class PictureLoader {
 public:
  virtual ~PictureLoader() = default;
  virtual std::unique_ptr<Picture> LoadBitmap(const std::string& path) = 0;
  virtual std::unique_ptr<Picture> LoadMetafile(const std::string& path) = 0;
};

// Logical <-> device conversion for the two mapping modes. Shared by every device
// context so that all of them place a coordinate on the same pixel.
struct Mapping {
  MapMode mode = MapMode::kText;
  double dpi_x = 96.0;
  double dpi_y = 96.0;
  Point viewport_org;  // device coordinates of the logical origin

  double ScaleX() const { return mode == MapMode::kText ? 1.0 : dpi_x / 254.0; }
  double ScaleY() const { return mode == MapMode::kText ? 1.0 : -dpi_y / 254.0; }
  double ToDeviceX(double x) const { return viewport_org.x + x * ScaleX(); }
  double ToDeviceY(double y) const { return viewport_org.y + y * ScaleY(); }
  double ToLogicalX(double x) const { return (x - viewport_org.x) / ScaleX(); }
  double ToLogicalY(double y) const { return (y - viewport_org.y) / ScaleY(); }
  // Logical lengths to device lengths (magnitudes).
  double LengthToDeviceX(double v) const;
  double LengthToDeviceY(double v) const;
  double LengthToLogicalY(double v) const;
  double LengthToLogicalX(double v) const;

  Point LPtoDP(Point p) const;
  Point DPtoLP(Point p) const;
};

class DeviceContext {
 public:
  virtual ~DeviceContext() = default;

  // Mapping. The viewport origin is in device pixels (minus the scroll position).
  virtual void SetMapMode(MapMode mode) = 0;
  virtual MapMode GetMapMode() const = 0;
  virtual void SetViewportOrg(Point device_origin) = 0;
  virtual Point GetViewportOrg() const = 0;
  virtual Point LPtoDP(Point p) const = 0;
  virtual Point DPtoLP(Point p) const = 0;
  Rect LPtoDP(const Rect& r) const;
  Rect DPtoLP(const Rect& r) const;

  // The logical rectangle that drawing can currently reach, as the mapping gives it
  // (in MM_LOMETRIC top > bottom); callers normalise it.
  virtual Rect GetClipBox() const = 0;

  // State setters return the previous value so callers can put it back.
  virtual BkMode SetBkMode(BkMode mode) = 0;
  virtual ColorRef SetTextColor(ColorRef color) = 0;
  virtual Pen SelectPen(const Pen& pen) = 0;
  // Selects a font described by `font`, lfHeight in logical units (negative: the
  // character height, positive: the cell height, 0: a default size). A default
  // LogFont is the context's own font. Returns the font selected before.
  virtual LogFont SelectFont(const LogFont& font) = 0;
  virtual TextMetrics GetTextMetrics() const = 0;
  virtual Size GetTextExtent(const std::string& utf8) const = 0;

  // Lines with the selected pen from the current position.
  virtual void MoveTo(Point p) = 0;
  virtual void LineTo(Point p) = 0;

  // Fills with a solid colour; the right and bottom edges are excluded.
  virtual void FillRect(const Rect& rect, ColorRef color) = 0;

  // Draws UTF-8 text into `rect` with DT_ flags, in the text colour and the selected
  // font. With DT_CALCRECT it only measures: rect keeps its left and top and gets
  // the right and bottom of the text. Returns the text's height in logical units.
  virtual int DrawText(const std::string& utf8, Rect* rect, unsigned format) = 0;

  // Draws a line's characters in one call, each centred across its own cell and
  // top-aligned in it, without clipping: what a DrawText of each character with
  // DT_CENTER | DT_NOCLIP would draw, made fast for printers and PDF.
  virtual void DrawGlyphRun(const std::vector<CellGlyph>& glyphs) = 0;

  // Picture copies: BitBlt at the picture's own size (one pixel per logical unit),
  // StretchBlt scaled into dest; PlayMetafile scales a metafile into dest.
  virtual void BitBlt(Point dest, const Picture& picture) = 0;
  virtual void StretchBlt(const Rect& dest, const Picture& picture) = 0;
  virtual void PlayMetafile(const Picture& picture, const Rect& dest) = 0;
};

// lfHeight held in points, as the font dialog gives it, turned into tenths of a
// millimetre for MM_LOMETRIC (truncated toward zero, sign kept).
inline std::int32_t PointsToLoMetric(std::int32_t points) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(points) * 254 / 72);
}

}  // namespace platform
