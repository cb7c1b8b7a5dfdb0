#include "folvet/sheet/header_footer.h"

#include <ctime>

#include "platform/codepage.h"

namespace folvet {

namespace {

const char* const kMonthUpper[12] = {"JANUARY",   "FEBRUARY", "MARCH",    "APRIL",
                                     "MAY",       "JUNE",     "JULY",     "AUGUST",
                                     "SEPTEMBER", "OCTOBER",  "NOVEMBER", "DECEMBER"};
const char* const kMonthMixed[12] = {"January",   "February", "March",    "April",
                                     "May",       "June",     "July",     "August",
                                     "September", "October",  "November", "December"};
const char* const kMonthShortUpper[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const kMonthShort[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kDayUpper[7] = {"SUNDAY",   "MONDAY", "TUESDAY", "WEDNESDAY",
                                  "THURSDAY", "FRIDAY", "SATURDAY"};
const char* const kDayMixed[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
const char* const kDayShortUpper[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
const char* const kDayShort[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kDayKanji[7] = {"日", "月", "火", "水", "木", "金", "土"};

// Indexing a name table with a field that a broken-down time should never hold must
// not read outside the table.
const char* Pick(const char* const* table, int count, int index) {
  return index >= 0 && index < count ? table[index] : "";
}

void AppendNumber(std::string& out, long long v, bool two_digits) {
  if (two_digits && v >= 0 && v < 10) out += '0';
  out += std::to_string(v);
}

// The last component of a path: what follows the last "/".
std::string_view FileNamePart(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

LocalTime ToLocalTime(std::int64_t seconds) {
  LocalTime t;
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm tm{};
  if (localtime_r(&when, &tm) == nullptr) return t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon;
  t.day = tm.tm_mday;
  t.weekday = tm.tm_wday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  return t;
}

std::string FormatSizeWithCommas(std::uint64_t size) {
  const std::string digits = std::to_string(size);
  std::string out;
  out.reserve(digits.size() + digits.size() / 3);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string FormatShortSize(std::uint64_t size) {
  const std::size_t digits = std::to_string(size).size();
  if (digits <= 3) return std::to_string(size);
  std::string head = FormatSizeWithCommas(size).substr(0, 3);
  for (char& c : head) {
    if (c == ',') c = '.';
  }
  if (head.back() == '.') head.pop_back();
  static const char kUnits[] = "KMGTPE";
  const std::size_t unit = (digits - 4) / 3;
  head += kUnits[unit < 5 ? unit : 5];
  return head;
}

std::string ExpandFormat(std::string_view text, const FormatInputs& in) {
  std::string out;
  const LocalTime& t = in.time;
  std::size_t pos = 0;
  // "%" never occurs inside a UTF-8 multi-byte sequence, so a byte search cannot match
  // half a character.
  while (pos < text.size() && out.size() <= kMaxExpandedBytes) {
    const std::size_t pct = text.find('%', pos);
    if (pct == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, pct - pos));
    if (pct + 1 >= text.size()) break;  // a trailing "%" is dropped
    const char code = text[pct + 1];
    // An unknown code drops what follows the "%": a whole character, never half of one.
    pos = pct + 1 + platform::Utf8CharLength(text, pct + 1);
    const bool am = t.hour < 12;
    switch (code) {
      case '%':
        out += '%';
        break;
      case 'Y':
        AppendNumber(out, t.year, false);
        break;
      case 'y':
        AppendNumber(out, ((t.year % 100) + 100) % 100, true);
        break;
      case 'M':
        AppendNumber(out, t.month + 1, true);
        break;
      case 'm':
        AppendNumber(out, t.month + 1, false);
        break;
      case 'D':
        AppendNumber(out, t.day, true);
        break;
      case 'd':
        AppendNumber(out, t.day, false);
        break;
      case 'H':
        AppendNumber(out, t.hour, true);
        break;
      case 'h':
        AppendNumber(out, t.hour, false);
        break;
      case 'G':
        AppendNumber(out, t.hour % 12, true);
        break;
      case 'g':
        AppendNumber(out, t.hour % 12, false);
        break;
      case 'T':
        AppendNumber(out, t.minute, true);
        break;
      case 't':
        AppendNumber(out, t.minute, false);
        break;
      case 'S':
        AppendNumber(out, t.second, true);
        break;
      case 's':
        AppendNumber(out, t.second, false);
        break;
      case 'A':
        out += am ? "午前" : "午後";
        break;
      case 'B':
        out += am ? "AM" : "PM";
        break;
      case 'a':
        out += am ? "a.m." : "p.m.";
        break;
      case 'b':
        out += am ? "am" : "pm";
        break;
      case 'O':
        out += Pick(kMonthUpper, 12, t.month);
        break;
      case 'o':
        out += Pick(kMonthMixed, 12, t.month);
        break;
      case 'P':
        out += Pick(kMonthShortUpper, 12, t.month);
        break;
      case 'p':
        out += Pick(kMonthShort, 12, t.month);
        break;
      case 'U':
        out += Pick(kDayUpper, 7, t.weekday);
        break;
      case 'u':
        out += Pick(kDayMixed, 7, t.weekday);
        break;
      case 'V':
        out += Pick(kDayShortUpper, 7, t.weekday);
        break;
      case 'w':
        out += Pick(kDayShort, 7, t.weekday);
        break;
      case 'W':
        out += Pick(kDayKanji, 7, t.weekday);
        break;
      case 'n':
        AppendNumber(out, static_cast<long long>(in.page) + 1, false);
        break;
      case 'N':
        AppendNumber(out, in.pages, false);
        break;
      case 'F':
        out.append(in.path);
        break;
      case 'f':
        out.append(FileNamePart(in.path));
        break;
      case 'L':
        if (!in.path.empty()) out += FormatSizeWithCommas(in.size);
        break;
      case 'l':
        if (!in.path.empty()) out += FormatShortSize(in.size);
        break;
      default:
        break;  // unknown code: both bytes dropped
    }
  }
  if (out.size() > kMaxExpandedBytes) out = platform::CutUtf8(out, kMaxExpandedBytes);
  return out;
}

std::string GetHeaderFooterText(const CDeviceSet& set, int field, const FileStatus& file, int page,
                                int pages) {
  static const std::string CDeviceSet::*const kFields[6] = {
      &CDeviceSet::HeaderLeft, &CDeviceSet::HeaderCenter, &CDeviceSet::HeaderRight,
      &CDeviceSet::FooterLeft, &CDeviceSet::FooterCenter, &CDeviceSet::FooterRight};
  if (field < 0 || field >= 6) return std::string();
  FormatInputs in;
  in.path = file.path;
  in.page = page;
  in.pages = pages;
  in.time = ToLocalTime(file.mtime);
  in.size = file.size;
  return ExpandFormat(set.*kFields[field], in);
}

}  // namespace folvet
