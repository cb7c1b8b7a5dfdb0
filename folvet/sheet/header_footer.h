// Expansion of the header and footer texts of an output set for one sheet: "%" codes
// for the sheet number and count, the file's path, name and size, and the date and time
// of the file's last write (never the current time). Texts, paths and results are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "folvet/doc/file_status.h"
#include "folvet/outputset/device_set.h"

namespace folvet {

// Calendar fields of an instant in local time.
struct LocalTime {
  int year = 1970;
  int month = 0;    // 0-11
  int day = 1;      // 1-31
  int weekday = 4;  // 0 = Sunday - 6 = Saturday
  int hour = 0;     // 0-23
  int minute = 0;
  int second = 0;
};

// Breaks `seconds` since the epoch down with the C library's local-time conversion
// (the TZ environment decides the zone). An instant it cannot convert gives the epoch.
LocalTime ToLocalTime(std::int64_t seconds);

// What the codes that describe the file read.
struct FormatInputs {
  std::string_view path;   // the document's full path; empty: %F %f %L %l give nothing
  int page = 0;            // sheet index from 0 (%n shows page + 1)
  int pages = 0;           // sheet count (%N)
  LocalTime time;          // the file's last-write time, already in local time
  std::uint64_t size = 0;  // the file's size in bytes (%L, %l)
};

// A result never exceeds this many bytes; a longer one is cut on a character boundary.
constexpr std::size_t kMaxExpandedBytes = 1039;

// Expands `text` in one left-to-right pass. Codes are "%" and one byte, case matters:
//   %% "%"   %Y year  %y year % 100 (2 digits)  %M month (2 digits)  %m month
//   %D day (2 digits)  %d day  %H hour (2 digits)  %h hour  %G hour % 12 (2 digits)
//   %g hour % 12  %T minute (2 digits)  %t minute  %S second (2 digits)  %s second
//   %A 午前/午後  %B AM/PM  %a a.m./p.m.  %b am/pm
//   %O %o %P %p month names  %U %u %V %w %W weekday names
//   %n sheet number  %N sheet count  %F full path  %f last path component
//   %L file size in bytes with commas between groups of three digits ("1,234,567")
//   %l the size in at most four characters: below 1000 the plain digits ("999");
//      otherwise the first three characters of %L with a comma turned into "." and a
//      "." left at the end dropped, then the unit for the number of digits of the size:
//      K 4-6, M 7-9, G 10-12, T 13-15, P 16-18, E 19 or more.
//      1,234 -> "1.2K"; 12,345 -> "12K"; 123,456 -> "123K"; 1,234,567 -> "1.2M".
// Any other code drops the "%" and the character after it (all of its bytes); a "%" as
// the last byte is dropped.
std::string ExpandFormat(std::string_view text, const FormatInputs& in);

// The text of header or footer field `field` of `set` (0-2 header left, centre, right;
// 3-5 footer left, centre, right; others give "") expanded for sheet `page` of `pages`
// of the document whose file is described by `file` (path, last-write time, size).
std::string GetHeaderFooterText(const CDeviceSet& set, int field, const FileStatus& file, int page,
                                int pages);

// %L and %l on their own.
std::string FormatSizeWithCommas(std::uint64_t size);
std::string FormatShortSize(std::uint64_t size);

}  // namespace folvet
