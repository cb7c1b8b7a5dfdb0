#include "platform/qt/qt_font.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

namespace platform {

QString SubstituteFaceName(const std::string& face, std::uint8_t pitch_and_family) {
  static const struct {
    const char* stored;
    const char* installed;
  } kTable[] = {
      {"ＭＳ ゴシック", "IPAGothic"},    {"MS Gothic", "IPAGothic"},
      {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
      {"ＭＳ 明朝", "IPAMincho"},        {"MS Mincho", "IPAMincho"},
      {"ＭＳ Ｐ明朝", "IPAPMincho"},     {"MS PMincho", "IPAPMincho"},
  };
  QString name = QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())).trimmed();
  for (const auto& entry : kTable) {
    if (name.compare(QString::fromUtf8(entry.stored), Qt::CaseInsensitive) == 0) {
      return QString::fromUtf8(entry.installed);
    }
  }
  if (!name.isEmpty()) return name;
  const bool fixed_pitch = (pitch_and_family & 0x03) == 1;  // FIXED_PITCH
  const bool modern = (pitch_and_family & 0xF0) == 0x30;    // FF_MODERN
  return fixed_pitch || modern ? QStringLiteral("IPAGothic") : QStringLiteral("IPAPGothic");
}

QFont MakeQFont(const LogFont& font, const Mapping& mapping) {
  QFont q(SubstituteFaceName(font.lfFaceName, font.lfPitchAndFamily));
  q.setStyleStrategy(QFont::PreferDefault);
  if (font.lfWeight > 0) {
    q.setWeight(static_cast<QFont::Weight>(std::clamp<std::int32_t>(font.lfWeight, 1, 1000)));
  }
  q.setItalic(font.lfItalic != 0);
  q.setUnderline(font.lfUnderline != 0);
  q.setStrikeOut(font.lfStrikeOut != 0);

  double pixels;
  if (font.lfHeight == 0) {
    pixels = 12.0 * mapping.dpi_y / 72.0;
  } else {
    pixels = mapping.LengthToDeviceY(std::fabs(static_cast<double>(font.lfHeight)));
  }
  pixels = std::clamp(pixels, 1.0, static_cast<double>(kMaxFontPixels));
  q.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels))));
  if (font.lfHeight > 0) {
    // A cell height: shrink the character height by the font's own leading.
    QFontMetricsF fm(q);
    if (fm.height() > 0) {
      double em = pixels * pixels / fm.height();
      q.setPixelSize(std::max(1, static_cast<int>(std::lround(em))));
    }
  }
  if (font.lfWidth != 0) {
    QFontMetricsF fm(q);
    double wanted = mapping.LengthToDeviceX(std::fabs(static_cast<double>(font.lfWidth)));
    if (fm.averageCharWidth() > 0) {
      int stretch = static_cast<int>(std::lround(100.0 * wanted / fm.averageCharWidth()));
      q.setStretch(std::clamp(stretch, 1, 4000));
    }
  }
  return q;
}

}  // namespace platform
