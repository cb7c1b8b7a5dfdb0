/*
 * Packs printer settings into a block that states its own length, unpacks such a block, and
 * converts bytes to and from hex text cut into registry-sized pieces. BuildDevMode and
 * ParseDevMode share the offsets below and list the numbers in the same order, so a layout change
 * has to be made in both. The small read and write helpers do not check bounds; they rely on a
 * block of at least kDevModeBaseSize bytes, which BuildDevMode allocates and DevModeLength
 * verifies. No state is kept between calls.
 */
#include "folvet/outputset/devmode.h"

#include <cstring>

#include "platform/codepage.h"

namespace folvet {
namespace {

constexpr char kSignature[4] = {'F', 'V', 'D', 'M'};
constexpr std::size_t kSignatureOffset = 4;
constexpr std::size_t kPrinterNameOffset = 8;
constexpr std::size_t kNameFieldSize = 32;
constexpr std::size_t kNumbersOffset = 40;
// The nine 16-bit numbers take 18 bytes from offset 40, which puts the media name at 58.
constexpr std::size_t kMediaOffset = 58;
// The tail's length is stored in 16 bits, so a longer tail could not be described.
constexpr std::size_t kMaxDriverExtra = 0xFFFF;

// Low byte first on every machine: 148 becomes 0x94, 0x00.
void PutU16(std::string* block, std::size_t offset, std::uint16_t v) {
  (*block)[offset] = static_cast<char>(v & 0xFF);
  (*block)[offset + 1] = static_cast<char>(v >> 8);
}

std::uint16_t GetU16(std::string_view block, std::size_t offset) {
  // Without the unsigned casts a byte such as 0x94 would be sign-extended where char is signed,
  // and spoil the high byte.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(block[offset]) |
                                    (static_cast<unsigned char>(block[offset + 1]) << 8));
}

// Writes no terminator. It relies on the block being zero-filled and on the cut to 31 bytes, which
// leaves at least one NUL in the field.
void PutText(std::string* block, std::size_t offset, const std::string& text) {
  const std::string kept = platform::CutUtf8(text, kNameFieldSize - 1);
  std::memcpy(&(*block)[offset], kept.data(), kept.size());
}

std::string GetText(std::string_view block, std::size_t offset) {
  std::string_view field = block.substr(offset, kNameFieldSize);
  // A field without a NUL is taken at its full 32 bytes, because find then returns npos.
  return std::string(field.substr(0, field.find('\0')));
}

// ParseDevMode splits at the first '=' and ends an entry at NUL, so either one in a name would
// change what is read back. A value may hold '=': "a=b=c" gives "a" and "b=c".
bool OptionStorable(const std::pair<std::string, std::string>& option) {
  const auto& [name, value] = option;
  return !name.empty() && name.find('=') == std::string::npos &&
         name.find('\0') == std::string::npos && value.find('\0') == std::string::npos;
}

int HexNibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace

// Options are compared in order, so the same options in another order make the fields unequal.
bool DevModeFields::operator==(const DevModeFields& o) const {
  return printer_name == o.printer_name && paper_size == o.paper_size &&
         paper_width == o.paper_width && paper_length == o.paper_length &&
         orientation == o.orientation && copies == o.copies && duplex == o.duplex &&
         color == o.color && resolution_x == o.resolution_x && resolution_y == o.resolution_y &&
         media == o.media && options == o.options;
}

std::string BuildDevMode(const DevModeFields& fields) {
  std::string tail;
  for (const auto& option : fields.options) {
    if (!OptionStorable(option)) continue;
    const std::string entry = option.first + "=" + option.second + std::string(1, '\0');
    // Stops at the first option that does not fit, so shorter ones after it are dropped too.
    if (tail.size() + entry.size() > kMaxDriverExtra) break;
    tail += entry;
  }
  std::string block(kDevModeBaseSize, '\0');
  PutU16(&block, 0, static_cast<std::uint16_t>(kDevModeBaseSize));
  PutU16(&block, 2, static_cast<std::uint16_t>(tail.size()));
  std::memcpy(&block[kSignatureOffset], kSignature, sizeof kSignature);
  PutText(&block, kPrinterNameOffset, fields.printer_name);
  const std::int16_t numbers[] = {fields.paper_size,  fields.paper_width,  fields.paper_length,
                                  fields.orientation, fields.copies,       fields.duplex,
                                  fields.color,       fields.resolution_x, fields.resolution_y};
  std::size_t offset = kNumbersOffset;
  for (std::int16_t n : numbers) {
    // A negative number keeps its bits: -1 is stored as 0xFFFF and read back as -1.
    PutU16(&block, offset, static_cast<std::uint16_t>(n));
    offset += 2;
  }
  PutText(&block, kMediaOffset, fields.media);
  return block + tail;
}

std::optional<std::size_t> DevModeLength(std::string_view block) {
  // Has to come first, as the signature and both sizes are read from inside this range.
  if (block.size() < kDevModeBaseSize) return std::nullopt;
  if (block.substr(kSignatureOffset, sizeof kSignature) !=
      std::string_view(kSignature, sizeof kSignature)) {
    return std::nullopt;
  }
  const std::size_t size = GetU16(block, 0);
  const std::size_t extra = GetU16(block, 2);
  // The sum is made in size_t and cannot wrap at 16 bits. A 160-byte block declaring 148 + 12
  // passes; 148 + 13 does not.
  if (size < kDevModeBaseSize || size + extra > block.size()) return std::nullopt;
  return size + extra;
}

std::optional<DevModeFields> ParseDevMode(std::string_view block) {
  const std::optional<std::size_t> length = DevModeLength(block);
  if (!length) return std::nullopt;
  DevModeFields fields;
  fields.printer_name = GetText(block, kPrinterNameOffset);
  std::int16_t* const numbers[] = {&fields.paper_size,  &fields.paper_width,  &fields.paper_length,
                                   &fields.orientation, &fields.copies,       &fields.duplex,
                                   &fields.color,       &fields.resolution_x, &fields.resolution_y};
  std::size_t offset = kNumbersOffset;
  for (std::int16_t* n : numbers) {
    *n = static_cast<std::int16_t>(GetU16(block, offset));
    offset += 2;
  }
  fields.media = GetText(block, kMediaOffset);

  fields.options.clear();
  const std::size_t size = GetU16(block, 0);
  // The options start at the stored size, not at 148, so a block with a larger header is read
  // correctly.
  std::string_view tail = block.substr(size, *length - size);
  while (!tail.empty()) {
    const std::size_t end = tail.find('\0');
    const std::string_view entry = tail.substr(0, end);
    const std::size_t eq = entry.find('=');
    if (eq != std::string_view::npos && eq > 0) {
      fields.options.emplace_back(std::string(entry.substr(0, eq)),
                                  std::string(entry.substr(eq + 1)));
    }
    // A last entry without its NUL has been taken already; there is nothing behind it to step to.
    if (end == std::string_view::npos) break;
    tail.remove_prefix(end + 1);
  }
  return fields;
}

std::string BytesToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // The unsigned type keeps b >> 4 within 0 to 15, as the digit table needs.
  for (unsigned char b : bytes) {
    hex += kDigits[b >> 4];
    hex += kDigits[b & 0x0F];
  }
  return hex;
}

// The result has exactly `size` bytes whatever the text holds: "F" with size 2 gives 0xF0, 0x00.
std::string HexToBytes(std::string_view hex, std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    const int high = 2 * i < hex.size() ? HexNibble(hex[2 * i]) : 0;
    const int low = 2 * i + 1 < hex.size() ? HexNibble(hex[2 * i + 1]) : 0;
    bytes[i] = static_cast<char>((high << 4) | low);
  }
  return bytes;
}

std::string DevModePieceName(std::size_t index) {
  return index == 0 ? std::string("DevMode") : "DevMode" + std::to_string(index);
}

// Empty text gives no pieces, so saving a set without a block writes no piece values.
std::vector<std::string> SplitHexPieces(std::string_view hex) {
  std::vector<std::string> pieces;
  for (std::size_t pos = 0; pos < hex.size(); pos += kDevModePieceChars) {
    pieces.emplace_back(hex.substr(pos, kDevModePieceChars));
  }
  return pieces;
}

}  // namespace folvet
