// Byte classification and conversion for the code page a document is stored in.
// Every byte-level decision about characters goes through CodePage, so a second
// document encoding can be added without touching the code that lays out text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Shift-JIS (Windows code page 932) byte classes.
namespace cp932 {
bool IsLeadByte(unsigned char b);        // 0x81-0x9F, 0xE0-0xFC
bool IsTrailByte(unsigned char b);       // 0x40-0x7E, 0x80-0xFC
bool IsSingleByteKana(unsigned char b);  // 0xA1-0xDF
bool IsPrintableAscii(unsigned char b);  // 0x20-0x7E
}  // namespace cp932

class CodePage {
 public:
  virtual ~CodePage() = default;

  virtual const char* Name() const = 0;  // iconv name, e.g. "CP932"

  // True when the byte starts a multi-byte character.
  virtual bool IsLeadByte(unsigned char b) const = 0;

  // Length in bytes of the character starting at text[pos]; at least 1 and never
  // past the end of text (a lead byte at the very end counts as one byte).
  virtual std::size_t CharLength(std::string_view text, std::size_t pos) const = 0;

  // Number of character cells the character at text[pos] occupies in the layout.
  virtual int CellWidth(std::string_view text, std::size_t pos) const = 0;

  // CharLength and CellWidth of the character at text[pos] in one call (the cells go to
  // `cells`), for code pages where working out either costs a decoding.
  virtual std::size_t Measure(std::string_view text, std::size_t pos, int& cells) const {
    cells = CellWidth(text, pos);
    return CharLength(text, pos);
  }

  // Converts the character at text[pos] (CharLength bytes) to UTF-8.
  // A byte sequence that does not convert becomes U+FFFD.
  virtual std::string CharToUtf8(std::string_view text, std::size_t pos) const = 0;

  // Converts a whole byte string to UTF-8; every unconvertible character becomes U+FFFD.
  // A lead byte whose next byte cannot trail it becomes U+FFFD on its own, and the
  // next byte is converted by itself.
  virtual std::string ToUtf8(std::string_view bytes) const = 0;

  // Converts UTF-8 to this code page; characters it cannot represent (and invalid
  // UTF-8) become "?", one per character or broken sequence.
  virtual std::string FromUtf8(std::string_view utf8) const = 0;
};

// The Shift-JIS document code page (process-wide, stateless, thread-safe).
const CodePage& Cp932CodePage();

// The UTF-8 document code page (process-wide, stateless, thread-safe). A character of
// the layout is a cluster: one character followed by the zero-width characters that
// belong to it (combining marks, joiners, variation selectors; at most
// kMaxZeroWidthPerCluster, so a character never grows without bound), so no cut separates
// a mark from its base. A cluster takes the cells of its first character
// (EastAsianCellWidth: 2, 1 or 0). A broken sequence (the longest start of a valid one)
// is one character of one cell and is drawn as U+FFFD. IsLeadByte is true for
// 0xC2-0xF4, the bytes that begin a multi-byte character.
const CodePage& Utf8CodePage();
inline constexpr std::size_t kMaxZeroWidthPerCluster = 31;

// The byte order mark a UTF-8 file may begin with; it is no part of the text.
inline constexpr std::string_view kUtf8Bom{"\xEF\xBB\xBF", 3};

// Bytes from the start of a file that decide which code page it is read in.
inline constexpr std::size_t kCodePageSampleBytes = 4096;

// True when a file that begins with `head` is a UTF-8 document: it begins with the byte
// order mark, or its first kCodePageSampleBytes bytes are valid UTF-8 and hold at least
// one multi-byte character. A sequence cut off at the end of the sample is allowed. Pure
// ASCII is not UTF-8 here: it reads the same in either code page.
bool IsUtf8Document(std::string_view head);

// The code page a file that begins with `head` is read in: UTF-8 by the rule above,
// otherwise `other` (Shift-JIS unless told).
const CodePage& DetectDocumentCodePage(std::string_view head,
                                       const CodePage& other = Cp932CodePage());

// The text test of a UTF-8 document, on the bytes it is given (the caller passes the
// start of the file): printable ASCII, tab, LF, CR, 0x1A and valid multi-byte characters
// pass; any other control byte, DEL (0x7F) and every broken sequence make the file
// binary. A sequence cut off at the end of `head` is no failure.
bool IsUtf8Text(std::string_view head);

// The bytes of a file that reads back as the UTF-8 text `utf8` (a document made from
// Unicode text, such as the clipboard's): the text itself, with the byte order mark in
// front only when its first kCodePageSampleBytes bytes would not show that it is UTF-8
// (no multi-byte character there, but one later).
std::string Utf8DocumentBytes(std::string_view utf8);

// Length of the UTF-8 sequence starting at s[pos] (1 for an invalid byte).
std::size_t Utf8CharLength(std::string_view s, std::size_t pos);

// The longest prefix of s that is at most max_bytes long and does not end inside a
// UTF-8 sequence.
std::string CutUtf8(std::string_view s, std::size_t max_bytes);

}  // namespace platform
