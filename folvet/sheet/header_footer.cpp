/*
 * Turns header and footer templates into finished text for one sheet. GetHeaderFooterText picks a
 * field's template and packs the file's path, size and local write time with the sheet numbers
 * into FormatInputs. ExpandFormat then copies literal text and looks up each "%" code in
 * kFormatCodes, whose writers append straight to the result. Apart from constant tables there is
 * no shared state, so a result depends only on the arguments and the local time zone.
 */
#include "folvet/sheet/header_footer.h"

#include <ctime>

#include "platform/codepage.h"

namespace folvet {

namespace {

// The month tables are indexed directly by LocalTime::month, which counts from 0, so January must
// stay first.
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
// The weekday tables are indexed by LocalTime::weekday, so Sunday must stay first.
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
  // An index out of range, negative included, gives "", so the code appends nothing.
  return index >= 0 && index < count ? table[index] : "";
}

// Padding applies to 0-9 only: 5 becomes "05", while 12, 2024 and negative values are written as
// they are.
void AppendNumber(std::string& out, long long v, bool two_digits) {
  if (two_digits && v >= 0 && v < 10) out += '0';
  out += std::to_string(v);
}

// The last component of a path: what follows the last "/".
std::string_view FileNamePart(std::string_view path) {
  // "/a/b.txt" gives "b.txt"; a path without a slash is returned whole, and one ending in a slash
  // gives an empty name.
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Hours 0-11 count as morning, so noon is PM; as %G takes the hour modulo 12, noon reads "00" with
// "PM".
bool Morning(const FormatInputs& in) {
  return in.time.hour < 12;
}

// What each "%" code writes. A code missing here writes nothing.
using CodeWriter = void (*)(std::string& out, const FormatInputs& in);
struct FormatCode {
  char code;
  CodeWriter write;
};
using In = const FormatInputs&;
// The lambdas capture nothing, which is what lets them convert to CodeWriter pointers. FindCode
// returns the first match, so each code may appear once. %y adds 100 before the second modulo
// because C++ keeps the sign: year -1 gives -1, then 99. %n widens the page before adding 1, so
// the largest int cannot overflow. Month codes add 1 only when printing a number; names use the
// raw index.
const FormatCode kFormatCodes[] = {
    {'%', [](std::string& o, In) { o += '%'; }},
    {'Y', [](std::string& o, In in) { AppendNumber(o, in.time.year, false); }},
    {'y', [](std::string& o, In in) { AppendNumber(o, ((in.time.year % 100) + 100) % 100, true); }},
    {'M', [](std::string& o, In in) { AppendNumber(o, in.time.month + 1, true); }},
    {'m', [](std::string& o, In in) { AppendNumber(o, in.time.month + 1, false); }},
    {'D', [](std::string& o, In in) { AppendNumber(o, in.time.day, true); }},
    {'d', [](std::string& o, In in) { AppendNumber(o, in.time.day, false); }},
    {'H', [](std::string& o, In in) { AppendNumber(o, in.time.hour, true); }},
    {'h', [](std::string& o, In in) { AppendNumber(o, in.time.hour, false); }},
    {'G', [](std::string& o, In in) { AppendNumber(o, in.time.hour % 12, true); }},
    {'g', [](std::string& o, In in) { AppendNumber(o, in.time.hour % 12, false); }},
    {'T', [](std::string& o, In in) { AppendNumber(o, in.time.minute, true); }},
    {'t', [](std::string& o, In in) { AppendNumber(o, in.time.minute, false); }},
    {'S', [](std::string& o, In in) { AppendNumber(o, in.time.second, true); }},
    {'s', [](std::string& o, In in) { AppendNumber(o, in.time.second, false); }},
    {'A', [](std::string& o, In in) { o += Morning(in) ? "午前" : "午後"; }},
    {'B', [](std::string& o, In in) { o += Morning(in) ? "AM" : "PM"; }},
    {'a', [](std::string& o, In in) { o += Morning(in) ? "a.m." : "p.m."; }},
    {'b', [](std::string& o, In in) { o += Morning(in) ? "am" : "pm"; }},
    {'O', [](std::string& o, In in) { o += Pick(kMonthUpper, 12, in.time.month); }},
    {'o', [](std::string& o, In in) { o += Pick(kMonthMixed, 12, in.time.month); }},
    {'P', [](std::string& o, In in) { o += Pick(kMonthShortUpper, 12, in.time.month); }},
    {'p', [](std::string& o, In in) { o += Pick(kMonthShort, 12, in.time.month); }},
    {'U', [](std::string& o, In in) { o += Pick(kDayUpper, 7, in.time.weekday); }},
    {'u', [](std::string& o, In in) { o += Pick(kDayMixed, 7, in.time.weekday); }},
    {'V', [](std::string& o, In in) { o += Pick(kDayShortUpper, 7, in.time.weekday); }},
    {'w', [](std::string& o, In in) { o += Pick(kDayShort, 7, in.time.weekday); }},
    {'W', [](std::string& o, In in) { o += Pick(kDayKanji, 7, in.time.weekday); }},
    {'n',
     [](std::string& o, In in) { AppendNumber(o, static_cast<long long>(in.page) + 1, false); }},
    {'N', [](std::string& o, In in) { AppendNumber(o, in.pages, false); }},
    {'F', [](std::string& o, In in) { o.append(in.path); }},
    {'f', [](std::string& o, In in) { o.append(FileNamePart(in.path)); }},
    {'L',
     [](std::string& o, In in) {
       // The path decides whether there is a file to describe, not the size: an empty file with a
       // path still prints "0".
       if (!in.path.empty()) o += FormatSizeWithCommas(in.size);
     }},
    {'l',
     [](std::string& o, In in) {
       if (!in.path.empty()) o += FormatShortSize(in.size);
     }},
};

// The comparison is exact, so upper and lower case are different codes. A null result means the
// code is unknown, and the caller must test for it before calling.
CodeWriter FindCode(char code) {
  for (const FormatCode& entry : kFormatCodes) {
    if (entry.code == code) return entry.write;
  }
  return nullptr;
}

}  // namespace

LocalTime ToLocalTime(std::int64_t seconds) {
  LocalTime t;
  const std::time_t when = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // On failure the untouched defaults of LocalTime are returned, which describe Thursday, 1
  // January 1970, at midnight.
  if (localtime_r(&when, &tm) == nullptr) return t;
  // tm_year counts from 1900, so 124 becomes 2024; tm_mon is already 0-based and is kept that way
  // for the name tables.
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
    // A comma goes before a digit when the digits still to write, this one included, are a
    // multiple of three. For 1234 that happens at i = 1, giving "1,234"; the i > 0 test stops
    // "123" from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string FormatShortSize(std::uint64_t size) {
  const std::size_t digits = std::to_string(size).size();
  if (digits <= 3) return std::to_string(size);
  // At least four digits remain here, so the grouped text has five or more characters. Cutting it
  // truncates rather than rounds: 1,999 yields "1,9" and finally "1.9K".
  std::string head = FormatSizeWithCommas(size).substr(0, 3);
  for (char& c : head) {
    if (c == ',') c = '.';
  }
  // Two leading digits leave the separator last: 12,345 is cut to "12,", becomes "12." and must
  // end as "12K".
  if (head.back() == '.') head.pop_back();
  static const char kUnits[] = "KMGTPE";
  // Every three digits move one unit up: 4-6 digits give 0 (K), 7-9 give 1 (M). The largest 64-bit
  // size has 20 digits and gives 5 (E).
  const std::size_t unit = (digits - 4) / 3;
  head += kUnits[unit < 5 ? unit : 5];
  return head;
}

std::string ExpandFormat(std::string_view text, const FormatInputs& in) {
  std::string out;
  std::size_t pos = 0;
  // "%" never occurs inside a UTF-8 multi-byte sequence, so a byte search cannot match
  // half a character.
  while (pos < text.size() && out.size() <= kMaxExpandedBytes) {
    // Only the template is searched, never the output, so a "%" inside an inserted path is not
    // expanded again.
    const std::size_t pct = text.find('%', pos);
    if (pct == std::string_view::npos) {
      out.append(text.substr(pos));
      break;
    }
    out.append(text.substr(pos, pct - pos));
    if (pct + 1 >= text.size()) break;  // a trailing "%" is dropped
    // An unknown code drops what follows the "%": a whole character, never half of one.
    pos = pct + 1 + platform::Utf8CharLength(text, pct + 1);
    // The position has already moved past the whole character, so an unknown code needs no further
    // handling. For a multi-byte character only its first byte is looked up, and that matches no
    // entry.
    if (const CodeWriter write = FindCode(text[pct + 1])) write(out, in);
  }
  // The loop tests the length only between steps, so the last literal or code may overshoot the
  // limit; the excess is cut here.
  if (out.size() > kMaxExpandedBytes) out = platform::CutUtf8(out, kMaxExpandedBytes);
  return out;
}

std::string GetHeaderFooterText(const CDeviceSet& set, int field, const FileStatus& file, int page,
                                int pages) {
  // The order of these member pointers defines the field numbers: 0-2 are the header and 3-5 the
  // footer, each left, centre, right.
  static const std::string CDeviceSet::*const kFields[6] = {
      &CDeviceSet::HeaderLeft, &CDeviceSet::HeaderCenter, &CDeviceSet::HeaderRight,
      &CDeviceSet::FooterLeft, &CDeviceSet::FooterCenter, &CDeviceSet::FooterRight};
  if (field < 0 || field >= 6) return std::string();
  FormatInputs in;
  // FormatInputs holds a view, not a copy; `file` outlives the expansion, so the path stays valid.
  in.path = file.path;
  in.page = page;
  in.pages = pages;
  in.time = ToLocalTime(file.mtime);
  in.size = file.size;
  return ExpandFormat(set.*kFields[field], in);
}

}  // namespace folvet
