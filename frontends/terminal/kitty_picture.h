#pragma once

// The page through the kitty graphics protocol: a PNG of 16 indexed colours, compressed with
// zlib, at the largest 4:3 size the screen holds by nearest-neighbour steps (the terminal is
// never asked to scale it, which would smooth it). Each changed page is a new image placed over
// the one before, which is then deleted, so that the picture never blinks. Pure: what to send
// comes back as text.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/terminal/terminal_picture.h"

namespace skyvolta {

class KittyPicture final : public TerminalPicture {
 public:
  // The two image numbers the pictures take turns with.
  static constexpr std::uint32_t kFirstImage = 5310;
  static constexpr std::uint32_t kSecondImage = 5311;

  void setScreen(const TerminalScreen& screen) override;
  void invalidate() override { valid_ = false; }
  void draw(const std::uint8_t* page, std::string& out) override;
  // Deletes both images and frees their memory in the terminal.
  std::string farewell() const override;

  PixelPicture picture() const { return picture_; }

  // The page as a PNG of the picture's size, as draw() sends it.
  std::string png(const std::uint8_t* page);

 private:
  PixelPicture picture_;
  std::vector<int> columnFrom_, rowFrom_;
  std::vector<std::uint8_t> raw_;  // the PNG's rows before compression
  std::vector<std::uint8_t> deflated_;
  std::array<std::uint8_t, 320 * 200> last_{};
  bool valid_ = false;
  bool second_ = true;  // the picture shown is the second image (so the first comes first)
};

}  // namespace skyvolta
