#include "setup/paint/paint_script.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "platform/codepage.h"
#include "platform/strings.h"

namespace setup {

namespace {

using platform::ColorRef;
using platform::DeviceContext;
using platform::LogFont;
using platform::Picture;
using platform::Rect;
using platform::Rgb;

// Wide enough for products of two coordinates and a band count.
using Wide = __int128;

enum class Mode { kPoint, kLeft, kTop, kRight, kBottom, kCenter, kRect, kWholeArea };

int Clamp(Wide v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

Rect MakeRect(Wide l, Wide t, Wide r, Wide b) {
  return Rect{Clamp(l), Clamp(t), Clamp(r), Clamp(b)};
}

// The C library's integer reading: leading blanks, a sign, digits up to the first
// non-digit, 0 without digits. Values beyond int saturate instead of overflowing.
int ReadInt(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  Wide v = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    if (v <= Wide(1) << 40) v = v * 10 + (s[i] - '0');
  }
  return Clamp(negative ? -v : v);
}

// A number, or "%" and a decimal fraction of `edge` (the area's right or bottom).
// The fraction is read by hand: the C library's reading follows the locale's
// decimal point, and the script always uses ".".
int ReadCoordinate(const std::string& s, int edge) {
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i >= s.size() || s[i] != '%') return ReadInt(s);
  ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  double number = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    if (number < 1e300) number = number * 10 + (s[i] - '0');
  }
  if (i < s.size() && s[i] == '.') {
    double scale = 0.1;
    for (++i; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
      number += (s[i] - '0') * scale;
      scale *= 0.1;
    }
  }
  if (negative) number = -number;
  double value = number * edge * 0.01;
  if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);  // toward zero
}

// The argument's comma-separated fields; at most `max_fields`, the last one then
// holding the rest of the argument, commas included.
std::vector<std::string> SplitFields(const std::string& arg,
                                     std::size_t max_fields = std::string::npos) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (fields.size() + 1 < max_fields) {
    std::size_t comma = arg.find(',', start);
    if (comma == std::string::npos) break;
    fields.push_back(arg.substr(start, comma - start));
    start = comma + 1;
  }
  fields.push_back(arg.substr(start));
  return fields;
}

bool IsValidUtf8(const std::string& s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80         ? 1
                      : (c >> 5) == 6  ? 2
                      : (c >> 4) == 14 ? 3
                      : (c >> 3) == 30 ? 4
                                       : 0;
    if (len == 0 || i + len > s.size()) return false;
    for (std::size_t k = 1; k < len; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += len;
  }
  return true;
}

std::string DefaultExpandPath(const std::string& name, const std::string& folder) {
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  if (folder.empty() || (!path.empty() && path[0] == '/')) return path;
  std::string base = folder;
  std::replace(base.begin(), base.end(), '\\', '/');
  if (base.back() != '/') base += '/';
  return base + path;
}

// Reads a text file for drawing: UTF-8 as it is, anything else as Shift-JIS; line
// ends become "\n". False when the file cannot be opened or read, and for anything
// but a regular file (a FIFO would block, a device never end).
bool ReadTextFile(const std::string& path, std::string* text) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string bytes(kPaintTextFileLimit, '\0');
  in.read(&bytes[0], static_cast<std::streamsize>(bytes.size()));
  if (in.bad() || (in.fail() && !in.eof())) return false;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (!IsValidUtf8(bytes)) {
    // A cut at the size limit may end inside a UTF-8 sequence.
    std::string cut = platform::CutUtf8(bytes, bytes.size());
    bytes = IsValidUtf8(cut) && bytes.size() == kPaintTextFileLimit
                ? cut
                : platform::Cp932CodePage().ToUtf8(bytes);
  }
  text->clear();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r') {
      text->push_back('\n');
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      text->push_back(bytes[i]);
    }
  }
  return true;
}

class Interpreter {
 public:
  Interpreter(DeviceContext& dc, const Rect& area, const std::string& folder,
              const PaintServices& services)
      : dc_(dc), area_(area), folder_(folder), services_(services) {
    visible_ = dc_.GetClipBox().Normalized();
  }

  // False when the line ends the script.
  bool Run(const std::string& full_line);
  void Finish();

 private:
  std::string ExpandedPath(const std::string& name) const {
    return services_.expand_path ? services_.expand_path(name, folder_)
                                 : DefaultExpandPath(name, folder_);
  }
  // The second place a file is looked for: the name in the package's folder.
  std::string InPackage(const std::string& name) const {
    return services_.package_folder.empty() ? name
                                            : DefaultExpandPath(name, services_.package_folder);
  }
  int X(const std::string& field) const { return ReadCoordinate(field, area_.right); }
  int Y(const std::string& field) const { return ReadCoordinate(field, area_.bottom); }

  void SetMode(const std::string& word);
  void SetRect(const std::string& arg);
  void Fill(const std::string& arg);
  void Gradation(const std::string& arg);
  void GradationAlong(bool vertical, bool from_far_edge, Wide n, const int first[3],
                      const int last[3]);
  void GradationCenter(Wide n, const int first[3], const int last[3]);
  void Height(const std::string& arg);
  void Font(const std::string& arg);
  void MakeFont();
  void Meta(const std::string& arg);
  void Bitmap(const std::string& arg);
  void Tile(const Picture& picture, bool across, bool down, Wide x0, Wide y0);
  void Text(const std::string& arg);
  void DrawTextByMode(const std::string& text, bool single_line);

  DeviceContext& dc_;
  const Rect area_;
  const std::string& folder_;
  const PaintServices& services_;
  Rect visible_;  // what the surface can show; drawing beyond it is left out

  Mode mode_ = Mode::kPoint;
  Rect current_{0, 0, 0, 0};
  ColorRef color_ = Rgb(0, 0, 0);
  LogFont record_;
  bool font_made_ = false;
  LogFont dc_font_;  // the context's own font, selected back at the end
};

bool Interpreter::Run(const std::string& full_line) {
  std::string line = platform::CutUtf8(full_line, kPaintLineLimit);
  if (!line.empty() && line[0] == '|') {
    DrawTextByMode(line.substr(1), true);
    return true;
  }
  std::size_t comma = line.find(',');
  if (comma == std::string::npos) return true;
  std::string keyword = line.substr(0, comma);
  std::string arg = line.substr(comma + 1);
  if (platform::EqualNoCase(keyword, "page")) return false;
  if (platform::EqualNoCase(keyword, "mode")) {
    SetMode(arg);
  } else if (platform::EqualNoCase(keyword, "rect")) {
    SetRect(arg);
  } else if (platform::EqualNoCase(keyword, "fill")) {
    Fill(arg);
  } else if (platform::EqualNoCase(keyword, "gradation")) {
    Gradation(arg);
  } else if (platform::EqualNoCase(keyword, "height")) {
    Height(arg);
  } else if (platform::EqualNoCase(keyword, "font")) {
    Font(arg);
  } else if (platform::EqualNoCase(keyword, "meta")) {
    Meta(arg);
  } else if (platform::EqualNoCase(keyword, "bitmap")) {
    Bitmap(arg);
  } else if (platform::EqualNoCase(keyword, "text")) {
    Text(arg);
  } else if (platform::EqualNoCase(keyword, "string")) {
    DrawTextByMode(arg, true);
  }
  return true;
}

void Interpreter::Finish() {
  if (font_made_) dc_.SelectFont(dc_font_);
}

void Interpreter::SetMode(const std::string& word) {
  static const struct {
    const char* word;
    Mode mode;
  } kModes[] = {{"point", Mode::kPoint}, {"left", Mode::kLeft},     {"top", Mode::kTop},
                {"right", Mode::kRight}, {"bottom", Mode::kBottom}, {"center", Mode::kCenter},
                {"rect", Mode::kRect}};
  mode_ = Mode::kWholeArea;
  for (const auto& m : kModes) {
    if (platform::EqualNoCase(word, m.word)) mode_ = m.mode;
  }
}

void Interpreter::SetRect(const std::string& arg) {
  std::vector<std::string> f = SplitFields(arg);
  if (f.size() > 0) current_.left = X(f[0]);
  if (f.size() > 1) current_.top = Y(f[1]);
  if (f.size() > 2) current_.right = X(f[2]);
  if (f.size() > 3) current_.bottom = Y(f[3]);
}

void Interpreter::Fill(const std::string& arg) {
  std::vector<std::string> f = SplitFields(arg);
  int red = ReadInt(f[0]);
  int green = f.size() > 1 ? ReadInt(f[1]) : platform::GreenOf(color_);
  int blue = f.size() > 2 ? ReadInt(f[2]) : platform::BlueOf(color_);
  color_ = Rgb(red, green, blue);
  if (mode_ == Mode::kRect && !current_.IsEmpty()) dc_.FillRect(current_, color_);
  if (mode_ == Mode::kWholeArea && !area_.IsEmpty()) dc_.FillRect(area_, color_);
}

// Band i of n has, per component, first + i * (last - first) / n, truncated toward
// zero and taken modulo 256.
ColorRef BandColor(const int first[3], const int last[3], Wide i, Wide n) {
  int c[3];
  for (int k = 0; k < 3; ++k) {
    Wide v = first[k] + i * (Wide(last[k]) - first[k]) / n;
    c[k] = static_cast<int>(v & 0xFF);
  }
  return Rgb(c[0], c[1], c[2]);
}

void Interpreter::Gradation(const std::string& arg) {
  std::vector<std::string> f = SplitFields(arg);
  int first[3];
  int last[3];
  for (int k = 0; k < 3; ++k) {
    first[k] = f.size() > static_cast<std::size_t>(k) ? ReadInt(f[k]) : 0;
    last[k] = f.size() > static_cast<std::size_t>(k + 3) ? ReadInt(f[k + 3]) : 0;
  }
  Wide n = f.size() > 6 ? std::max(2, ReadInt(f[6])) : 64;
  color_ = Rgb(last[0], last[1], last[2]);
  switch (mode_) {
    case Mode::kLeft:
      GradationAlong(false, false, n, first, last);
      break;
    case Mode::kRight:
      GradationAlong(false, true, n, first, last);
      break;
    case Mode::kTop:
    case Mode::kRect:  // the first colour at the top, as in "top"
      GradationAlong(true, false, n, first, last);
      break;
    case Mode::kBottom:
      GradationAlong(true, true, n, first, last);
      break;
    case Mode::kCenter:
      GradationCenter(n, first, last);
      break;
    case Mode::kWholeArea: {
      // Over the whole area, top to bottom.
      Rect saved = current_;
      current_ = area_;
      GradationAlong(true, false, n, first, last);
      current_ = saved;
      break;
    }
    case Mode::kPoint:
      break;  // a point has no extent to shade
  }
}

// Bands side by side along one axis. Only bands that have some extent and that the
// surface can show are drawn, found by offset rather than by band number, so a huge
// step count or rectangle costs no more than the visible size.
void Interpreter::GradationAlong(bool vertical, bool from_far_edge, Wide n, const int first[3],
                                 const int last[3]) {
  const Rect& r = current_;
  Wide lo = vertical ? r.top : r.left;
  Wide hi = vertical ? r.bottom : r.right;
  Wide cross_lo = vertical ? r.left : r.top;
  Wide cross_hi = vertical ? r.right : r.bottom;
  Wide extent = hi - lo;
  if (extent <= 0 || cross_hi <= cross_lo) return;
  Wide vis_lo = vertical ? visible_.top : visible_.left;
  Wide vis_hi = vertical ? visible_.bottom : visible_.right;
  Wide vis_cross_lo = vertical ? visible_.left : visible_.top;
  Wide vis_cross_hi = vertical ? visible_.right : visible_.bottom;
  if (cross_hi <= vis_cross_lo || cross_lo >= vis_cross_hi) return;
  // Offsets k run from the edge that carries the first colour.
  Wide k_begin = from_far_edge ? hi - vis_hi : vis_lo - lo;
  Wide k_end = from_far_edge ? hi - vis_lo : vis_hi - lo;
  k_begin = std::max<Wide>(k_begin, 0);
  k_end = std::min<Wide>(k_end, extent);
  for (Wide k = k_begin; k < k_end;) {
    // The band holding offset k: the first whose end lies beyond k.
    Wide i = ((k + 1) * n + extent - 1) / extent - 1;
    i = std::min<Wide>(std::max<Wide>(i, 0), n - 1);
    Wide start = extent * i / n;
    Wide end = extent * (i + 1) / n;
    Wide a = from_far_edge ? hi - end : lo + start;
    Wide b = from_far_edge ? hi - start : lo + end;
    Rect band = vertical ? MakeRect(cross_lo, a, cross_hi, b) : MakeRect(a, cross_lo, b, cross_hi);
    dc_.FillRect(band, BandColor(first, last, i, n));
    k = std::max(end, k + 1);
  }
}

// Nested bands, each covering everything inside it. Runs of bands that look the same
// on the surface are drawn once, with the colour of the last of them (the one on top).
void Interpreter::GradationCenter(Wide n, const int first[3], const int last[3]) {
  const Wide L = current_.left, T = current_.top, R = current_.right, B = current_.bottom;
  const Wide W = R - L, H = B - T;
  if (W <= 0 || H <= 0) return;
  const Wide vl = visible_.left, vt = visible_.top, vr = visible_.right, vb = visible_.bottom;
  // The smallest band number whose inset (W * i / n) / 2 reaches `inset`.
  auto first_band_with = [n](Wide extent, Wide inset) -> Wide {
    if (extent <= 0) return n;
    Wide need = 2 * inset;  // W * i / n >= need
    return (need * n + extent - 1) / extent;
  };
  // The next inset that changes what the surface shows of [lo + d, hi - d).
  auto next_visible_inset = [](Wide lo, Wide hi, Wide d, Wide vlo, Wide vhi) -> Wide {
    Wide from_lo = lo + d >= vlo ? d + 1 : vlo - lo + 1;
    Wide from_hi = hi - d <= vhi ? d + 1 : hi - vhi + 1;
    return std::min(from_lo, from_hi);
  };
  for (Wide i = 0; i < n;) {
    Wide dx = (W * i / n) / 2;
    Wide dy = (H * i / n) / 2;
    Wide l = L + dx, t = T + dy, r = R - dx, b = B - dy;
    if (r <= l || b <= t) break;                          // nothing left inside
    if (r <= vl || l >= vr || b <= vt || t >= vb) break;  // and all later ones are inside this
    Wide j = std::min({first_band_with(W, next_visible_inset(L, R, dx, vl, vr)),
                       first_band_with(H, next_visible_inset(T, B, dy, vt, vb)), n});
    j = std::max(j, i + 1);
    Wide top = j - 1;
    Wide tdx = (W * top / n) / 2;
    Wide tdy = (H * top / n) / 2;
    dc_.FillRect(MakeRect(L + tdx, T + tdy, R - tdx, B - tdy), BandColor(first, last, top, n));
    i = j;
  }
}

void Interpreter::Height(const std::string& arg) {
  std::vector<std::string> f = SplitFields(arg);
  record_.lfHeight = Y(f[0]);
  record_.lfWidth = 0;
  MakeFont();
}

void Interpreter::Font(const std::string& arg) {
  // Sixteen numeric fields, then the face name with any commas it holds.
  std::vector<std::string> f = SplitFields(arg, 17);
  auto has = [&f](std::size_t k) { return f.size() > k; };
  int red = ReadInt(f[0]);
  int green = has(1) ? ReadInt(f[1]) : platform::GreenOf(color_);
  int blue = has(2) ? ReadInt(f[2]) : platform::BlueOf(color_);
  std::int32_t* ints[] = {&record_.lfHeight, &record_.lfWidth, &record_.lfEscapement,
                          &record_.lfOrientation, &record_.lfWeight};
  for (std::size_t k = 0; k < 5; ++k) {
    if (has(3 + k)) *ints[k] = ReadInt(f[3 + k]);
  }
  std::uint8_t* bytes[] = {&record_.lfItalic,  &record_.lfUnderline,     &record_.lfStrikeOut,
                           &record_.lfCharSet, &record_.lfOutPrecision,  &record_.lfClipPrecision,
                           &record_.lfQuality, &record_.lfPitchAndFamily};
  for (std::size_t k = 0; k < 8; ++k) {
    if (has(8 + k)) *bytes[k] = static_cast<std::uint8_t>(ReadInt(f[8 + k]) & 0xFF);
  }
  if (has(16)) record_.lfFaceName = platform::CutUtf8(f[16], 31);
  color_ = Rgb(red, green, blue);
  dc_.SetTextColor(color_);
  MakeFont();
}

void Interpreter::MakeFont() {
  if (font_made_) dc_.SelectFont(dc_font_);
  LogFont previous = dc_.SelectFont(record_);
  if (!font_made_) dc_font_ = previous;
  font_made_ = true;
}

void Interpreter::Meta(const std::string& arg) {
  if (!services_.pictures || (mode_ != Mode::kRect && mode_ != Mode::kWholeArea)) return;
  std::unique_ptr<Picture> meta = services_.pictures->LoadMetafile(ExpandedPath(arg));
  if (!meta) meta = services_.pictures->LoadMetafile(InPackage(arg));
  if (!meta) return;
  dc_.PlayMetafile(*meta, mode_ == Mode::kRect ? current_ : area_);
}

void Interpreter::Bitmap(const std::string& arg) {
  if (!services_.pictures) return;
  std::unique_ptr<Picture> bitmap = services_.pictures->LoadBitmap(ExpandedPath(arg));
  if (!bitmap) bitmap = services_.pictures->LoadBitmap(InPackage(arg));
  if (!bitmap) return;
  const Wide w = bitmap->GetSize().cx, h = bitmap->GetSize().cy;
  if (w <= 0 || h <= 0) return;
  const Wide ar = area_.right, ab = area_.bottom;
  switch (mode_) {
    case Mode::kPoint:
      dc_.BitBlt(platform::Point{current_.left, current_.top}, *bitmap);
      // The region the bitmap covers, so a following text continues beside or below it.
      current_ = MakeRect(current_.left, current_.top, current_.left + w, current_.top + h);
      break;
    case Mode::kLeft:
      Tile(*bitmap, false, true, 0, 0);
      current_ = MakeRect(0, 0, w, ab);
      break;
    case Mode::kTop:
      Tile(*bitmap, true, false, 0, 0);
      current_ = MakeRect(0, 0, ar, h);
      break;
    case Mode::kRight:
      Tile(*bitmap, false, true, ar - w, 0);
      current_ = MakeRect(ar - w, 0, ar, ab);
      break;
    case Mode::kBottom:
      Tile(*bitmap, true, false, 0, ab - h);
      current_ = MakeRect(0, ab - h, ar, ab);
      break;
    case Mode::kCenter: {
      Wide x = (ar - w) / 2, y = (ab - h) / 2;
      dc_.BitBlt(platform::Point{Clamp(x), Clamp(y)}, *bitmap);
      current_ = MakeRect(x, y, x + w, y + h);
      break;
    }
    case Mode::kRect:
      if (!current_.IsEmpty()) dc_.StretchBlt(current_, *bitmap);
      break;
    case Mode::kWholeArea:
      Tile(*bitmap, true, true, 0, 0);
      current_ = area_;
      break;
  }
}

// Copies at the bitmap's own size from (x0, y0), repeated in steps of its width
// across while x < the area's right and of its height down while y < its bottom.
// Copies the surface cannot show are left out.
void Interpreter::Tile(const Picture& picture, bool across, bool down, Wide x0, Wide y0) {
  const Wide w = picture.GetSize().cx, h = picture.GetSize().cy;
  // Index range [first, last) of copies along one axis that may reach [vlo, vhi).
  auto range = [](bool repeat, Wide origin, Wide step, Wide limit, Wide vlo, Wide vhi, Wide* first,
                  Wide* last) {
    if (!repeat) {
      *first = 0;
      *last = (origin + step > vlo && origin < vhi) ? 1 : 0;
      return;
    }
    Wide count = limit > origin ? (limit - origin + step - 1) / step : 0;
    Wide lo = vlo - origin - step + 1;
    *first = std::max<Wide>(0, lo > 0 ? (lo + step - 1) / step : 0);
    Wide hi = vhi - origin;
    *last = std::min<Wide>(count, hi > 0 ? (hi + step - 1) / step : 0);
  };
  Wide fx, lx, fy, ly;
  range(across, x0, w, area_.right, visible_.left, visible_.right, &fx, &lx);
  range(down, y0, h, area_.bottom, visible_.top, visible_.bottom, &fy, &ly);
  for (Wide iy = fy; iy < ly; ++iy) {
    for (Wide ix = fx; ix < lx; ++ix) {
      dc_.BitBlt(platform::Point{Clamp(x0 + ix * w), Clamp(y0 + iy * h)}, picture);
    }
  }
}

void Interpreter::Text(const std::string& arg) {
  if (mode_ != Mode::kRight && mode_ != Mode::kBottom && mode_ != Mode::kRect) return;
  std::string text;
  if (!ReadTextFile(ExpandedPath(arg), &text) && !ReadTextFile(InPackage(arg), &text)) return;
  DrawTextByMode(text, false);
}

void Interpreter::DrawTextByMode(const std::string& text, bool single_line) {
  const unsigned line_flag = single_line ? platform::DT_SINGLELINE : 0u;
  if (mode_ == Mode::kRight || mode_ == Mode::kBottom) {
    Rect r{current_.left, current_.top, current_.left, current_.bottom};
    dc_.DrawText(text, &r, platform::DT_CALCRECT | line_flag);
    dc_.DrawText(text, &r, platform::DT_NOCLIP | line_flag);
    if (mode_ == Mode::kRight) {
      current_ = Rect{r.right, r.top, r.right, r.bottom};
    } else {
      current_ = Rect{r.left, r.bottom, r.right, r.bottom};
    }
  } else if (mode_ == Mode::kRect) {
    Rect r = current_;
    dc_.DrawText(text, &r, platform::DT_LEFT | platform::DT_TOP | line_flag);
  }
}

}  // namespace

void PaintLines(DeviceContext& dc, const Rect& area, const std::string& folder,
                const std::string* lines, std::size_t count, const PaintServices& services) {
  dc.SetBkMode(platform::BkMode::kTransparent);
  Interpreter interpreter(dc, area, folder, services);
  for (std::size_t i = 0; i < count; ++i) {
    if (!interpreter.Run(lines[i])) break;
  }
  interpreter.Finish();
}

void PaintLines(DeviceContext& dc, const Rect& area, const std::string& folder,
                const std::vector<std::string>& lines, const PaintServices& services) {
  PaintLines(dc, area, folder, lines.data(), lines.size(), services);
}

std::vector<std::string> ReadBackLines(
    const std::function<std::string(const std::string& key)>& read_value) {
  std::vector<std::string> lines;
  for (int i = 0;; ++i) {
    std::string value = read_value(std::to_string(i));
    if (value.empty()) break;
    lines.push_back(platform::CutUtf8(value, kPaintLineLimit));
  }
  return lines;
}

}  // namespace setup
