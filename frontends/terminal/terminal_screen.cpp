/*
 * Fits the page's picture to a screen, in grid units or in pixels, both through pictureRect, and
 * maps picture pixels back to source pixels; no state is kept.
 */
#include "frontends/terminal/terminal_screen.h"

#include <algorithm>

namespace skyvolta {

void appendDecimal(std::string& out, int n) {
  char digits[12];
  int i = 0;
  // Digits come lowest first, hence the reversed copy; testing last lets 0 give "0".
  do {
    digits[i++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (i > 0) out += digits[--i];
}

Rect pictureOnGrid(int width, int height, int unitWidth, int unitHeight) {
  if (width <= 0 || height <= 0 || unitWidth <= 0 || unitHeight <= 0) return {};
  const Rect r = pictureRect({width * unitWidth, height * unitHeight});
  // Rounded to the nearest unit, but at least one: 100 in units of 8 gives 104 / 8 = 13.
  const int w = std::clamp((r.width + unitWidth / 2) / unitWidth, 1, width);
  const int h = std::clamp((r.height + unitHeight / 2) / unitHeight, 1, height);
  return {(width - w) / 2, (height - h) / 2, w, h};
}

PixelPicture pixelPicture(const TerminalScreen& s, int rows, Size most) {
  if (!s.knowsPixels() || s.columns <= 0 || rows <= 0) return {};
  Size area{s.columns * s.cellWidth, rows * s.cellHeight};
  if (most.width > 0 && most.height > 0) {
    area = {std::min(area.width, most.width), std::min(area.height, most.height)};
  }
  const Rect r = pictureRect(area);
  PixelPicture p;
  p.width = r.width;
  p.height = r.height;
  // Centred on the whole area, even where `most` shrank the picture: 140 spare pixels and 8-pixel
  // cells give column 8.
  p.column = std::max(0, (s.columns * s.cellWidth - r.width) / 2 / s.cellWidth);
  p.row = std::max(0, (rows * s.cellHeight - r.height) / 2 / s.cellHeight);
  return p;
}

std::vector<int> nearestSources(int count, int source) {
  std::vector<int> from(static_cast<std::size_t>(std::max(count, 0)));
  for (int i = 0; i < count; ++i) {
    // Pixel i's centre is (i + 1/2) / count, doubled to stay whole: 2 pixels from 5 take 1 and 3.
    from[static_cast<std::size_t>(i)] = static_cast<int>((2LL * i + 1) * source / (2LL * count));
  }
  return from;
}

}  // namespace skyvolta
