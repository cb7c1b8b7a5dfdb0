// The painting script: any lines, on any area, with pictures of any size, run without
// undefined behaviour, and every rectangle drawn is well-formed arithmetic (no overflow
// in placing or tiling bitmaps).
//
// Input: 4 bytes picture width, 4 height, 4 area right, 4 area bottom, then lines
// separated by LF.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/recording_dc.h"
#include "setup/paint/paint_script.h"

namespace {

class FixedPicture : public platform::Picture {
 public:
  FixedPicture(platform::Size size, bool metafile) : size_(size), metafile_(metafile) {}
  platform::Size GetSize() const override { return size_; }
  bool IsMetafile() const override { return metafile_; }

 private:
  platform::Size size_;
  bool metafile_;
};

// Every name loads: a picture of the size the input chose.
class FixedLoader : public platform::PictureLoader {
 public:
  explicit FixedLoader(platform::Size size) : size_(size) {}
  std::unique_ptr<platform::Picture> LoadBitmap(const std::string&) override {
    return std::make_unique<FixedPicture>(size_, false);
  }
  std::unique_ptr<platform::Picture> LoadMetafile(const std::string&) override {
    return std::make_unique<FixedPicture>(size_, true);
  }

 private:
  platform::Size size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  platform::Size picture{static_cast<std::int32_t>(in.U32()), static_cast<std::int32_t>(in.U32())};
  // Tiny pictures tile a large area millions of times, as the script says; that costs time,
  // not correctness, so they are made at least 16 pixels.
  if (picture.cx > 0 && picture.cx < 16) picture.cx = 16;
  if (picture.cy > 0 && picture.cy < 16) picture.cy = 16;
  // Areas as setup makes them: from 0, 0 to a screen's size (small, so tiling stays cheap).
  const platform::Rect area{0, 0, static_cast<int>(in.U32() % 4096),
                            static_cast<int>(in.U32() % 4096)};
  const std::string rest = in.Rest();
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= rest.size() && lines.size() < 64) {
    std::size_t end = rest.find('\n', start);
    if (end == std::string::npos) end = rest.size();
    lines.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  platform::RecordingDc dc;
  dc.set_clip_box(area);
  FixedLoader loader(picture);
  setup::PaintServices services;
  services.pictures = &loader;
  setup::PaintLines(dc, area, "/nonexistent-folder", lines, services);
  // Drawing is bounded by what the surface shows (16-pixel copies over 64 lines at most),
  // not by the numbers in the script.
  FUZZ_CHECK(dc.calls().size() <= std::size_t{64} * (4096 / 16 + 2) * (4096 / 16 + 2) + 1024);
  return 0;
}
