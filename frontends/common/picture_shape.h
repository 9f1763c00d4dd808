#pragma once

// The arithmetic of showing the 320 x 200 page in a window, a terminal or a web page: the page
// had the 4:3 shape of the monitor it was made for, so each pixel is 1.2 times as tall as it is
// wide.

#include <cstdint>

namespace skyvolta {

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The page in its true shape at scale 1.
inline constexpr Size kShownSize = {320, 240};

// The largest whole multiple of 320 x 240 that fits in 85 % of the usable desktop; at least 1.
Size defaultWindowSize(Size usableDesktop);

// The largest 4:3 rectangle centred in an output of that many pixels; empty for an empty output.
Rect pictureRect(Size output);

// The whole-number nearest-neighbour scale of the page, in each direction, from which a smooth
// scale shrinks to `picture` (by less than one step, so edges blur over at most one output pixel).
// Bounded so that the scaled page fits in a texture of `maxTexture` pixels a side.
Size prescale(Rect picture, int maxTexture);

// The smallest box holding every pixel that differs between two pages of `size` colour
// numbers; empty when they are the same.
Rect changedBox(const std::uint8_t* before, const std::uint8_t* after, Size size);

}  // namespace skyvolta
