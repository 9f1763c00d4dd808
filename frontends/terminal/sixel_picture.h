#pragma once

// The page as sixel graphics, in its exact 16 colours (as near as sixel's percentages come),
// enlarged or reduced to the largest 4:3 picture the screen holds by nearest-neighbour steps.
// Only the rows of cells whose page rows changed are sent again. The screen's last row is left
// free, so that a picture never makes the terminal scroll. Pure: what to send comes back as
// text.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/terminal/terminal_picture.h"

namespace skyvolta {

class SixelPicture final : public TerminalPicture {
 public:
  // `most` is the largest picture the terminal takes, or empty where it did not say.
  explicit SixelPicture(Size most = {}) : most_(most) {}

  void setScreen(const TerminalScreen& screen) override;
  void invalidate() override { valid_ = false; }
  void draw(const std::uint8_t* page, std::string& out) override;

  // Where the picture stands, for those who look at it.
  PixelPicture picture() const { return picture_; }

 private:
  // Appends one sixel image of the picture's pixel rows [top, bottom), placed at its cell.
  void band(const std::uint8_t* page, int top, int bottom, std::string& out) const;

  Size most_;
  TerminalScreen screen_;
  PixelPicture picture_;
  std::vector<int> columnFrom_, rowFrom_;  // the page pixel under each picture column and row
  std::vector<int> widthOf_;               // how many picture columns show each page column
  std::array<std::uint8_t, 320 * 200> last_{};
  bool valid_ = false;
};

}  // namespace skyvolta
