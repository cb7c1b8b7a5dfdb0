// PDFs read back with the poppler tools as a reader would: the words `pdftotext -bbox`
// finds with their boxes, the page count `pdfinfo` gives, the text of `pdftotext -layout`.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace test_support {

// One word of `pdftotext -bbox`, in points from the page's top-left corner.
struct PdfWord {
  int page = 0;  // from 0
  double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  std::string text;
};

inline std::string RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return p.readAllStandardOutput().toStdString();
}

inline int PdfPages(const std::string& pdf) {
  const std::string info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
  QRegularExpressionMatch m =
      QRegularExpression("Pages:\\s+(\\d+)").match(QString::fromStdString(info));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline std::vector<PdfWord> PdfWords(const std::string& pdf) {
  const QString html =
      QString::fromStdString(RunTool("pdftotext", {"-bbox", QString::fromStdString(pdf), "-"}));
  std::vector<PdfWord> words;
  int page = -1;
  static const QRegularExpression word_re(
      "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
      "yMax=\"([\\d.]+)\">(.*)</word>");
  for (const QString& line : html.split('\n')) {
    if (line.contains("<page ")) ++page;
    QRegularExpressionMatch m = word_re.match(line);
    if (!m.hasMatch()) continue;
    PdfWord w;
    w.page = page;
    w.x_min = m.captured(1).toDouble();
    w.y_min = m.captured(2).toDouble();
    w.x_max = m.captured(3).toDouble();
    w.y_max = m.captured(4).toDouble();
    w.text = m.captured(5)
                 .replace("&amp;", "&")
                 .replace("&lt;", "<")
                 .replace("&gt;", ">")
                 .replace("&quot;", "\"")
                 .toStdString();
    words.push_back(w);
  }
  return words;
}

inline std::string PdfText(const std::string& pdf) {
  return RunTool("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
}

}  // namespace test_support
