/*
 * Turns the text a print job arrives with into a FilterJob and paper sizes in millimetres.
 * ParseFilterArguments checks the copies with ParseNumber, splits the option text with
 * ParseCupsOptions and hands the paper items to PaperFromName, which computes the size written in
 * a name or looks it up in kPapers. PpdDefaultPaper sends a PPD's default through the same
 * function. JobPaperPrinters then reports the chosen paper, less its edges, as the printable area.
 */
#include "folvet/cups/filter_job.h"

#include <cctype>
#include <cstdlib>

#include "folvet/res/resource.h"
#include "folvet/res/resources.h"
#include "platform/strings.h"

namespace folvet {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// A whole decimal number (digits, one optional point); nullopt for anything else.
std::optional<double> ParseNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The negated comparison refuses NaN along with zero and negatives. The upper bound keeps the
  // later cast to int in range.
  if (end != text.c_str() + text.size() || !(value > 0) || value > 100000) return std::nullopt;
  // strtod also takes leading blanks, signs, exponents and hexadecimal: "1e3" gets this far and is
  // refused here.
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return std::nullopt;
  return value;
}

// "WxH" followed by a unit ("mm", "cm", "in"; points without one) in millimetres.
std::optional<PaperMm> ParseDimensions(std::string text, bool points_without_unit) {
  double unit = points_without_unit ? 25.4 / 72 : 0;
  for (const auto& [suffix, mm] :
       {std::pair<const char*, double>{"mm", 1.0}, {"cm", 10.0}, {"in", 25.4}}) {
    if (platform::EndsWith(text, suffix)) {
      // Each suffix is two characters long. "8.5x11in" leaves "8.5x11" with unit 25.4, which gives
      // 215.9 x 279.4 mm.
      text.resize(text.size() - 2);
      unit = mm;
      break;
    }
  }
  const std::size_t x = text.find('x');
  // A unit still 0 means the text had none and the caller does not accept bare points.
  if (unit == 0 || x == std::string::npos) return std::nullopt;
  const std::optional<double> w = ParseNumber(text.substr(0, x));
  const std::optional<double> h = ParseNumber(text.substr(x + 1));
  if (!w || !h) return std::nullopt;
  return PaperMm{*w * unit, *h * unit};
}

struct NamedPaper {
  const char* name;
  PaperMm size;
};
constexpr NamedPaper kPapers[] = {
    {"A3", {297, 420}},          {"A4", {210, 297}},
    {"A5", {148, 210}},          {"A6", {105, 148}},
    {"B4", {257, 364}},          {"B5", {182, 257}},
    {"Letter", {215.9, 279.4}},  {"Legal", {215.9, 355.6}},
    {"Tabloid", {279.4, 431.8}}, {"Executive", {184.15, 266.7}},
    {"EnvDL", {110, 220}},       {"Postcard", {100, 148}},
};

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseCupsOptions(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> options;
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    while (i < n && IsBlank(text[i])) ++i;
    if (i >= n) break;
    std::string name;
    while (i < n && !IsBlank(text[i]) && text[i] != '=') name += text[i++];
    if (i < n && text[i] == '=') {
      ++i;
      std::string value;
      while (i < n && !IsBlank(text[i])) {
        const char c = text[i];
        // Quotes may open anywhere in a value and are dropped, so a"b c"d gives "ab cd". A quote
        // left open runs to the end of the text.
        if (c == '"' || c == '\'') {
          ++i;
          while (i < n && text[i] != c) {
            if (text[i] == '\\' && i + 1 < n) ++i;
            value += text[i++];
          }
          if (i < n) ++i;  // the closing quote
        } else if (c == '\\' && i + 1 < n) {
          value += text[i + 1];
          i += 2;
        } else {
          value += c;
          ++i;
        }
      }
      options.emplace_back(name, value);
    } else if (name.size() > 2 && platform::StartsWithNoCase(name, "no")) {
      options.emplace_back(name.substr(2), "false");
    } else if (!name.empty()) {
      options.emplace_back(name, "true");
    }
  }
  return options;
}

std::optional<PaperMm> PaperFromName(const std::string& name_in) {
  std::string name = platform::Trim(name_in);
  if (platform::StartsWithNoCase(name, "Custom.")) return ParseDimensions(name.substr(7), true);
  // IPP self-describing names: class_name_WxHunit.
  const std::size_t last = name.rfind('_');
  // Two different underscore positions are needed, so a name with a single underscore goes on to
  // the table.
  if (last != std::string::npos && name.find('_') != last)
    return ParseDimensions(name.substr(last + 1), false);
  // "A4.Fullbleed", "A4Rotated" and the like: the size before the variant.
  const std::size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  if (platform::EndsWith(name, "Rotated")) name.resize(name.size() - 7);
  for (const NamedPaper& p : kPapers) {
    if (platform::EqualNoCase(name, p.name)) return p.size;
  }
  return std::nullopt;
}

std::optional<PaperMm> PpdDefaultPaper(const std::string& ppd_text) {
  static const std::string kKey = "*DefaultPageSize:";
  std::size_t at = 0;
  while ((at = ppd_text.find(kKey, at)) != std::string::npos) {
    // The key counts only at the start of a line, and the first such line decides, even when its
    // name gives no size.
    if (at == 0 || ppd_text[at - 1] == '\n') {
      const std::size_t end = ppd_text.find_first_of("\r\n", at);
      return PaperFromName(ppd_text.substr(
          at + kKey.size(), end == std::string::npos ? std::string::npos : end - at - kKey.size()));
    }
    at += kKey.size();
  }
  return std::nullopt;
}

std::optional<FilterJob> ParseFilterArguments(const std::vector<std::string>& args,
                                              std::string* error) {
  auto fail = [&](int id, const std::string& arg) -> std::optional<FilterJob> {
    *error = res::FormatString(res::LoadString(id), arg);
    return std::nullopt;
  };
  if (args.size() != 5 && args.size() != 6) return fail(res::IDS_FILTER_USAGE, "");
  FilterJob job;
  job.job_id = args[0];
  job.user = args[1];
  job.title = args[2];
  const std::optional<double> copies = ParseNumber(args[3]);
  // ParseNumber has already refused 0, so copies lie between 1 and 9999. "2.0" passes as 2, "2.5"
  // does not.
  if (!copies || *copies != static_cast<int>(*copies) || *copies > 9999)
    return fail(res::IDS_FILTER_BAD_COPIES, args[3]);
  job.copies = static_cast<int>(*copies);
  if (args.size() == 6) job.file = args[5];

  for (const auto& [name, value] : ParseCupsOptions(args[4])) {
    if (platform::EqualNoCase(name, "folvet-set")) {
      // Registry paths are joined with backslashes, so a set name must not contain one.
      if (value.empty() || value.find('\\') != std::string::npos)
        return fail(res::IDS_FILTER_BAD_SET_NAME, value);
      job.set_name = value;
    } else if (platform::EqualNoCase(name, "media") || platform::EqualNoCase(name, "PageSize") ||
               platform::EqualNoCase(name, "page-size")) {
      // media may list size, type and source: the first item that is a size counts.
      std::size_t start = 0;
      // The last item sets start to size + 1, which ends the loop; start equal to size is a valid
      // empty item. If no item gives a size, the paper of an earlier option stays.
      while (start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string::npos) comma = value.size();
        if (auto paper = PaperFromName(value.substr(start, comma - start))) {
          job.paper = paper;
          break;
        }
        start = comma + 1;
      }
    }
  }
  return job;
}

std::optional<PrintableArea> JobPaperPrinters::MeasurePrintableArea(
    const std::string&, const std::optional<std::string>&) {
  PrintableArea area;
  // The cast drops fractions: Letter, 215.9 x 279.4 mm, gives 205 x 269.
  area.HorzSize = static_cast<int>(paper_.width - 2 * kJobPaperEdgeMm);
  area.VertSize = static_cast<int>(paper_.height - 2 * kJobPaperEdgeMm);
  return area;
}

}  // namespace folvet
