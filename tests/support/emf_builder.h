// Builds small enhanced metafiles byte by byte for the picture tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

class EmfBuilder {
 public:
  // A picture of `width` x `height` pixels on a device of one pixel per millimetre.
  EmfBuilder(int width, int height) : width_(width), height_(height) {}

  // A solid brush of colour (r, g, b) selected, then a rectangle with it.
  EmfBuilder& Rectangle(int left, int top, int right, int bottom, int r, int g, int b) {
    Record(39, {1, 0, static_cast<std::uint32_t>(r | (g << 8) | (b << 16)), 0});  // brush 1
    Record(37, {1});                                                              // select it
    Record(43, {U(left), U(top), U(right), U(bottom)});                           // rectangle
    return *this;
  }

  std::string Bytes() const {
    std::vector<std::uint32_t> words = {1,
                                        88,  // header record
                                        0,
                                        0,
                                        U(width_ - 1),
                                        U(height_ - 1),  // bounds
                                        0,
                                        0,
                                        U(width_ * 100),
                                        U(height_ * 100),  // frame, 0.01 mm
                                        0x464D4520,
                                        0x10000,  // " EMF", version
                                        0,
                                        0,  // bytes, records: below
                                        2,  // handles 2, reserved 0
                                        0,
                                        0,
                                        0,  // description, palette
                                        U(width_),
                                        U(height_),
                                        U(width_),
                                        U(height_)};  // device px and mm
    std::vector<std::uint32_t> all = words;
    all.insert(all.end(), body_.begin(), body_.end());
    std::vector<std::uint32_t> eof = {14, 20, 0, 16, 20};
    all.insert(all.end(), eof.begin(), eof.end());
    all[12] = static_cast<std::uint32_t>(all.size() * 4);
    all[13] = static_cast<std::uint32_t>(records_ + 2);
    std::string out;
    for (std::uint32_t w : all) {
      for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((w >> (8 * k)) & 0xFF));
    }
    return out;
  }

 private:
  static std::uint32_t U(int v) { return static_cast<std::uint32_t>(v); }
  void Record(std::uint32_t type, const std::vector<std::uint32_t>& payload) {
    body_.push_back(type);
    body_.push_back(static_cast<std::uint32_t>(8 + payload.size() * 4));
    body_.insert(body_.end(), payload.begin(), payload.end());
    ++records_;
  }

  int width_;
  int height_;
  std::vector<std::uint32_t> body_;
  int records_ = 0;
};

}  // namespace test_support
