// Pictures for the Qt device context: raster images in any format QImage reads and
// metafiles (enhanced metafiles through libemf2svg, or SVG) drawn with Qt Svg.
// Damaged, truncated or absurdly large files load as nothing; they are never read
// past their end.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <memory>
#include <string>

#include "platform/dc.h"

class QPainter;
class QSvgRenderer;

namespace platform {

class QtPicture : public Picture {
 public:
  explicit QtPicture(QImage image);
  explicit QtPicture(std::unique_ptr<QSvgRenderer> metafile);
  ~QtPicture() override;

  Size GetSize() const override;
  bool IsMetafile() const override { return metafile_ != nullptr; }
  RgbPixels ToRgb(Size metafile_size) const override;
  const QImage& image() const { return image_; }

  // Draws the picture scaled into `target` (device coordinates of the painter).
  void Draw(QPainter* painter, const QRectF& target) const;

 private:
  QImage image_;
  std::unique_ptr<QSvgRenderer> metafile_;
};

// Files bigger than these are not read at all.
constexpr qint64 kMaxBitmapFileBytes = 256LL << 20;
constexpr qint64 kMaxMetafileFileBytes = 64LL << 20;
// Images whose header claims more pixels than this are not decoded.
constexpr qint64 kMaxImagePixels = 64LL << 20;

// Decoders for bytes already in memory; null for anything they cannot use.
std::unique_ptr<QtPicture> DecodeBitmap(const QByteArray& bytes);
std::unique_ptr<QtPicture> DecodeMetafile(const QByteArray& bytes);

// True when `bytes` is an enhanced metafile whose records all lie inside it and that
// ends with an end-of-file record; *length gets the size up to that record's end.
bool CheckEnhancedMetafile(const QByteArray& bytes, qsizetype* length);

class QtPictureLoader : public PictureLoader {
 public:
  std::unique_ptr<Picture> LoadBitmap(const std::string& path) override;
  std::unique_ptr<Picture> LoadMetafile(const std::string& path) override;
};

}  // namespace platform
