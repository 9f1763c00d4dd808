/*
 * Fills a square of pixels by asking, for each target pixel, which picture cell lies under it; a
 * pixel that no coloured cell covers keeps its initial transparent 0.
 */
#include "frontends/common/icon.h"

#include <algorithm>

#include "platform/palette.h"

namespace skyvolta {

std::vector<std::uint32_t> iconPixels(const std::uint8_t* colours, int width, int height,
                                      int size) {
  std::vector<std::uint32_t> icon(static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                                  0);
  if (width <= 0 || height <= 0 || size <= 0) return icon;
  // A 16 x 16 picture in size 40 gets scale 2 and margins of 4. One larger than the square keeps
  // scale 1, and its negative margins crop it about evenly on both sides.
  const int scale = std::max(1, std::min(size / width, size / height));
  const int left = (size - width * scale) / 2;
  const int top = (size - height * scale) / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int px = x - left, py = y - top;
      if (px < 0 || py < 0 || px >= width * scale || py >= height * scale) continue;
      const std::uint8_t c = colours[(py / scale) * width + px / scale];
      if (c == 0) continue;
      icon[static_cast<std::size_t>(y * size + x)] = 0xFF000000u | kPalette[c & 15];
    }
  }
  return icon;
}

}  // namespace skyvolta
