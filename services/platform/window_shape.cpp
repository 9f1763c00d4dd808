/*
 * Integer arithmetic that fits the page to a desktop or window and enlarges a small picture into a
 * square icon. The functions share no state. The rectangle from pictureRect() has the form
 * prescale() takes to choose its whole-number enlargement factors.
 */
#include "services/platform/window_shape.h"

#include <algorithm>

#include "services/palette.h"
#include "services/platform/platform.h"

namespace skyvolta {

// The scale stays at least 1, so on a very small desktop the result can exceed the desktop.
Size defaultWindowSize(Size desktop) {
  // 85 %, in whole numbers: width * 17 / 20.
  const int scale = std::max(1, std::min(desktop.width * 17 / (20 * kShownSize.width),
                                         desktop.height * 17 / (20 * kShownSize.height)));
  return {kShownSize.width * scale, kShownSize.height * scale};
}

Rect pictureRect(Size output) {
  if (output.width <= 0 || output.height <= 0) return {};
  Rect r;
  // Cross-multiplied in 64 bits to avoid overflow; 1920 x 1080 gives a 1440 x 1080 picture at x =
  // 240.
  if (static_cast<long long>(output.width) * 3 >= static_cast<long long>(output.height) * 4) {
    r.height = output.height;
    r.width = static_cast<int>((static_cast<long long>(output.height) * 4 + 1) / 3);
  } else {
    r.width = output.width;
    r.height = static_cast<int>((static_cast<long long>(output.width) * 3 + 2) / 4);
  }
  r.width = std::min(r.width, output.width);
  r.height = std::min(r.height, output.height);
  r.x = (output.width - r.width) / 2;
  r.y = (output.height - r.height) / 2;
  return r;
}

// Returns factors, not pixels: a 1440 x 1080 picture gives 5 and 6, as 4.5 and 5.4 round up,
// unless maxTexture caps them.
Size prescale(Rect picture, int maxTexture) {
  const auto factor = [&](int target, int source) {
    const int up = (target + source - 1) / source;  // the smallest step at least as large
    return std::clamp(up, 1, std::max(1, maxTexture / source));
  };
  return {factor(picture.width, kScreenWidth), factor(picture.height, kScreenHeight)};
}

std::vector<std::uint32_t> iconPixels(const std::uint8_t* colours, int width, int height,
                                      int size) {
  std::vector<std::uint32_t> icon(static_cast<std::size_t>(size) * static_cast<std::size_t>(size),
                                  0);
  if (width <= 0 || height <= 0 || size <= 0) return icon;
  // A picture larger than the icon keeps scale 1; left or top then goes negative and crops it
  // about its centre.
  const int scale = std::max(1, std::min(size / width, size / height));
  const int left = (size - width * scale) / 2;
  const int top = (size - height * scale) / 2;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int px = x - left, py = y - top;
      if (px < 0 || py < 0 || px >= width * scale || py >= height * scale) continue;
      const std::uint8_t c = colours[(py / scale) * width + px / scale];
      // Colour 0 stays fully transparent instead of becoming opaque.
      if (c == 0) continue;
      icon[static_cast<std::size_t>(y * size + x)] = 0xFF000000u | kPalette[c & 15];
    }
  }
  return icon;
}

}  // namespace skyvolta
