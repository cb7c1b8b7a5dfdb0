// Pictures for the painting script: any bytes given as a bitmap or a metafile either
// load as nothing or as a picture that draws; the metafile check never reads past the
// end, and a metafile it accepts ends where it says.
//
// Input: 1 byte (even: bitmap, odd: metafile), then the file.
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

#include "fuzz_support.h"
#include "platform/qt/image_loader.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication* app = new QGuiApplication(*argc, *argv);
  (void)app;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const bool metafile = data[0] & 1;
  const QByteArray bytes(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  std::unique_ptr<platform::QtPicture> picture;
  if (metafile) {
    qsizetype length = -1;
    if (platform::CheckEnhancedMetafile(bytes, &length)) {
      FUZZ_CHECK(length > 0 && length <= bytes.size());
    }
    picture = platform::DecodeMetafile(bytes);
  } else {
    picture = platform::DecodeBitmap(bytes);
  }
  if (picture) {
    QImage surface(32, 32, QImage::Format_ARGB32_Premultiplied);
    surface.fill(0);
    QPainter painter(&surface);
    picture->Draw(&painter, QRectF(0, 0, 32, 32));
  }
  return 0;
}
