/*
 * Turns files or byte arrays into pictures that a QPainter can draw. The loader reads a file whole
 * under a size limit and hands the bytes to a decoder, which returns null as soon as a check
 * fails. A raster image ends up as a QImage in one of two fixed formats, while an enhanced
 * metafile is checked record by record, converted to SVG in memory and kept as a renderer. A
 * picture holds one or the other, and its methods choose by whether the renderer is set.
 */
#include "platform/qt/image_loader.h"

#include <emf2svg.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <cstring>
#include <filesystem>

namespace platform {

namespace {

// Reads four bytes as a little-endian number at any alignment, so 20 45 4D 46 gives 0x464D4520. It
// does no range check: the caller must know that at + 4 lies within the array. Each byte is
// widened before the shift, so a high top byte does not reach the sign bit of an int.
std::uint32_t ReadU32(const QByteArray& bytes, qsizetype at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData()) + at;
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// The whole file when it is a regular file no bigger than `limit` (a FIFO or device
// would block or never end); empty otherwise.
QByteArray ReadSmallFile(const std::string& path, qint64 limit) {
  // With an error code the query returns false on failure instead of throwing.
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return {};
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly) || file.size() > limit) return {};
  // The read is bounded as well, in case the file has grown since its size was taken. An empty
  // file gives the same result as a refused one, and both loaders treat that as no picture.
  return file.read(limit);
}

constexpr std::uint32_t kEmrHeader = 1;
constexpr std::uint32_t kEmrEof = 14;
constexpr std::uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr qsizetype kEmfHeaderMin = 88;

}  // namespace

QtPicture::QtPicture(QImage image) : image_(std::move(image)) {}
QtPicture::QtPicture(std::unique_ptr<QSvgRenderer> metafile) : metafile_(std::move(metafile)) {}
// Defined here because destroying the unique_ptr needs the complete QSvgRenderer, which the header
// only declares.
QtPicture::~QtPicture() = default;

Size QtPicture::GetSize() const {
  if (metafile_) {
    QSize s = metafile_->defaultSize();
    return Size{s.width(), s.height()};
  }
  return Size{image_.width(), image_.height()};
}

void QtPicture::Draw(QPainter* painter, const QRectF& target) const {
  if (metafile_) {
    metafile_->render(painter, target);
  } else {
    painter->drawImage(target, image_);
  }
}

// Flattens the picture to tightly packed RGB rows, top row first. metafile_size sets the
// resolution for a metafile only; a raster image keeps its own size and ignores it.
RgbPixels QtPicture::ToRgb(Size metafile_size) const {
  QImage pixels;
  if (!metafile_) {
    pixels = image_;
  } else {
    // At least one pixel each way: a zero or negative size would make a null image that cannot be
    // painted on.
    pixels = QImage(QSize(std::max(1, metafile_size.cx), std::max(1, metafile_size.cy)),
                    QImage::Format_ARGB32_Premultiplied);
    pixels.fill(Qt::transparent);
    QPainter p(&pixels);
    Draw(&p, QRectF(QPointF(0, 0), QSizeF(pixels.size())));
  }
  if (pixels.isNull()) return {};
  // Transparent parts show the white paper.
  QImage flat(pixels.size(), QImage::Format_RGB888);
  flat.fill(Qt::white);
  {
    // The inner block ends the painter before the pixels of flat are read.
    QPainter p(&flat);
    p.drawImage(0, 0, pixels);
  }
  RgbPixels out{flat.width(), flat.height(), {}};
  out.rgb.reserve(static_cast<std::size_t>(flat.width()) * flat.height() * 3);
  for (int y = 0; y < flat.height(); ++y) {
    // Scan lines are padded to four bytes, so each row is copied by its real length: at a width of
    // 5 that is 15 bytes out of a 16-byte line.
    out.rgb.append(reinterpret_cast<const char*>(flat.constScanLine(y)),
                   static_cast<std::size_t>(flat.width()) * 3);
  }
  return out;
}

std::unique_ptr<QtPicture> DecodeBitmap(const QByteArray& bytes) {
  QByteArray data = bytes;  // QBuffer needs a non-const array; this is a shallow copy
  QBuffer buffer(&data);
  if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  QSize size = reader.size();
  // The size comes from the image header, before any pixels are allocated. The product is taken in
  // 64 bits: 8192 x 8192 is exactly the limit and passes, 10000 x 10000 is refused. A format that
  // does not tell its size in advance goes on to the read.
  if (size.isValid() && static_cast<qint64>(size.width()) * size.height() > kMaxImagePixels) {
    return nullptr;
  }
  QImage image = reader.read();
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return nullptr;
  image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                        : QImage::Format_RGB32);
  if (image.isNull()) return nullptr;
  return std::make_unique<QtPicture>(std::move(image));
}

// Checks the header's own offsets first, then walks the records by their sizes up to the
// end-of-file record. *length is written only on success, and bytes after that record are not
// counted.
bool CheckEnhancedMetafile(const QByteArray& bytes, qsizetype* length) {
  const qsizetype size = bytes.size();
  if (size < kEmfHeaderMin || ReadU32(bytes, 0) != kEmrHeader ||
      ReadU32(bytes, 40) != kEmfSignature) {
    return false;
  }
  // Held in 64 bits so that the sums of offset and length below cannot wrap around.
  const std::uint64_t header = ReadU32(bytes, 4);
  if (header < kEmfHeaderMin || header > static_cast<std::uint64_t>(size)) return false;
  // The converter reads the description (UTF-16) and the pixel format where the header
  // says they are without looking: both must lie inside the header record.
  const std::uint64_t chars = ReadU32(bytes, 60), description = ReadU32(bytes, 64);
  // Two bytes per character: 10 characters at offset 88 end at 108, which fits a header of 108
  // bytes but not one of 100.
  if (chars != 0 && description + 2 * chars > header) return false;
  // These fields exist only in a header of 100 bytes or more; in a shorter one the same offsets
  // belong to the next record.
  if (header >= kEmfHeaderMin + 12) {
    const std::uint64_t format_size = ReadU32(bytes, 88), format = ReadU32(bytes, 92);
    if (format_size != 0 && format + format_size > header) return false;
  }
  qsizetype at = 0;
  while (at + 8 <= size) {
    std::uint32_t type = ReadU32(bytes, at);
    std::uint32_t record = ReadU32(bytes, at + 4);
    // A record holds at least its type and size, so the walk moves on by 8 or more each time and
    // cannot loop forever. Comparing with the bytes left keeps `at` from passing the end.
    if (record < 8 || record % 4 != 0 || record > static_cast<std::uint64_t>(size - at)) {
      return false;
    }
    at += record;
    if (type == kEmrEof) {
      *length = at;
      return true;
    }
  }
  return false;
}

std::unique_ptr<QtPicture> DecodeMetafile(const QByteArray& bytes) {
  QByteArray svg;
  qsizetype length = 0;
  // Bytes that fail the check, a damaged metafile included, are tried as SVG instead.
  if (CheckEnhancedMetafile(bytes, &length)) {
    QByteArray emf = bytes.left(length);  // the converter wants a writable buffer
    generatorOptions options;
    std::memset(&options, 0, sizeof options);
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    options.emfplus = true;
    char* out = nullptr;
    size_t out_length = 0;
    int ok = emf2svg(emf.data(), static_cast<size_t>(emf.size()), &out, &out_length, &options);
    if (out) {
      if (ok) svg = QByteArray(out, static_cast<qsizetype>(out_length));
      // The converter allocates the output with malloc, so it is released here even when the
      // conversion reports failure.
      std::free(out);
    }
    if (svg.isEmpty()) return nullptr;
  } else {
    svg = bytes;
  }
  auto renderer = std::make_unique<QSvgRenderer>();
  if (!renderer->load(svg) || !renderer->isValid()) return nullptr;
  return std::make_unique<QtPicture>(std::move(renderer));
}

std::unique_ptr<Picture> QtPictureLoader::LoadBitmap(const std::string& path) {
  QByteArray bytes = ReadSmallFile(path, kMaxBitmapFileBytes);
  if (bytes.isEmpty()) return nullptr;
  return DecodeBitmap(bytes);
}

std::unique_ptr<Picture> QtPictureLoader::LoadMetafile(const std::string& path) {
  QByteArray bytes = ReadSmallFile(path, kMaxMetafileFileBytes);
  if (bytes.isEmpty()) return nullptr;
  return DecodeMetafile(bytes);
}

}  // namespace platform
