/*
 * Copies standard input into a file and a file to standard output in blocks, stopping at the first
 * error and returning its text.
 */
#include "folvet/print/qt/standard_streams.h"

#include <QFile>
#include <cstdio>

namespace folvet {

std::string SaveStandardInput(const std::string& path) {
  QFile in;
  QFile text(QString::fromStdString(path));
  // DontCloseHandle leaves stdin open when the QFile is destroyed.
  if (!in.open(stdin, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
    return in.errorString().toStdString();
  if (!text.open(QIODevice::WriteOnly)) return text.errorString().toStdString();
  char block[1 << 16];
  for (;;) {
    const qint64 n = in.read(block, sizeof block);
    if (n < 0) return in.errorString().toStdString();
    if (n == 0) break;
    if (text.write(block, n) != n) return text.errorString().toStdString();
  }
  // QFile buffers writes, so a full disk may show up only here; leaving it to the destructor would
  // lose the error.
  if (!text.flush()) return text.errorString().toStdString();
  return std::string();
}

std::string CopyToStandardOutput(const std::string& path) {
  QFile pdf(QString::fromStdString(path));
  QFile out;
  if (!pdf.open(QIODevice::ReadOnly)) return pdf.errorString().toStdString();
  if (!out.open(stdout, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
    return out.errorString().toStdString();
  // An empty file is at its end at once: nothing is written and the result is success.
  while (!pdf.atEnd()) {
    const QByteArray block = pdf.read(1 << 20);
    if (block.isEmpty() || out.write(block) != block.size() || !out.flush())
      return out.errorString().toStdString();
  }
  return std::string();
}

}  // namespace folvet
