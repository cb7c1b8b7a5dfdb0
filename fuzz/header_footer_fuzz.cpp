// Header and footer texts: the result never passes its limit, valid UTF-8 in gives valid
// UTF-8 out (a code before a multi-byte character drops the whole character), and a text
// without "%" comes out as it is.
//
// Input: 8 bytes time, 4 page, 4 pages, 8 size, then path NUL text.
#include <cstdint>
#include <string>

#include "folvet/sheet/header_footer.h"
#include "fuzz_support.h"
#include "platform/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::int64_t seconds =
      static_cast<std::int64_t>((std::uint64_t{in.U32()} << 32) | in.U32());
  folvet::FormatInputs inputs;
  inputs.page = static_cast<int>(in.U32());
  inputs.pages = static_cast<int>(in.U32());
  inputs.size = (std::uint64_t{in.U32()} << 32) | in.U32();
  inputs.time = folvet::ToLocalTime(seconds);
  const std::string path = in.Field();
  const std::string text = in.Rest();
  inputs.path = path;

  const std::string out = folvet::ExpandFormat(text, inputs);
  FUZZ_CHECK(out.size() <= folvet::kMaxExpandedBytes);
  if (fuzz::IsValidUtf8(text) && fuzz::IsValidUtf8(path)) FUZZ_CHECK(fuzz::IsValidUtf8(out));
  if (text.find('%') == std::string::npos) {
    FUZZ_CHECK(out == platform::CutUtf8(text, folvet::kMaxExpandedBytes));
  }
  return 0;
}
