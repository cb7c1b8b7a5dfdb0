#include "platform/qt/qt_font.h"

#include <QFontMetricsF>

namespace platform {

QString SubstituteFaceName(const std::string& face, std::uint8_t pitch_and_family) {
  return QString::fromStdString(InstalledFamily(face, pitch_and_family));
}

QFont QFontOf(const FontRequest& request) {
  QFont q(QString::fromStdString(request.family));
  q.setStyleStrategy(QFont::PreferDefault);
  if (request.weight > 0) q.setWeight(static_cast<QFont::Weight>(request.weight));
  q.setItalic(request.italic);
  q.setUnderline(request.underline);
  q.setStrikeOut(request.strike_out);
  q.setPixelSize(request.pixel_size);
  if (request.stretch > 0) q.setStretch(request.stretch);
  return q;
}

QFont MakeQFont(const LogFont& font, const Mapping& mapping) {
  return QFontOf(MakeFontRequest(font, mapping, [](const FontRequest& r) {
    const QFontMetricsF fm(QFontOf(r));
    return RequestMetrics{fm.height(), fm.averageCharWidth()};
  }));
}

}  // namespace platform
