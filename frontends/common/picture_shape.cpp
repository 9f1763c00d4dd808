/*
 * Fits a 320 x 200 page into outputs of another shape and finds which part of it changed. The
 * window size and the picture rectangle keep 4:3, while the prescale works on each axis separately
 * because the page's pixels are not square. All of it is stateless integer arithmetic.
 */
#include "frontends/common/picture_shape.h"

#include <algorithm>
#include <cstring>

#include "platform/platform.h"

namespace skyvolta {

Size defaultWindowSize(Size desktop) {
  // 85 %, in whole numbers: width * 17 / 20.
  const int scale = std::max(1, std::min(desktop.width * 17 / (20 * kShownSize.width),
                                         desktop.height * 17 / (20 * kShownSize.height)));
  // A 1920 x 1080 desktop allows 5 across but 3 down, so the window is 960 x 720.
  return {kShownSize.width * scale, kShownSize.height * scale};
}

Rect pictureRect(Size output) {
  if (output.width <= 0 || output.height <= 0) return {};
  Rect r;
  // Cross-multiplying compares the shapes without rounding, and 64 bits keep the products from
  // overflowing. For 1920 x 1080, 5760 >= 4320, so the height limits and the width becomes 1440.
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

Size prescale(Rect picture, int maxTexture) {
  const auto factor = [&](int target, int source) {
    const int up = (target + source - 1) / source;  // the smallest step at least as large
    // A width of 1440 gives 5, as 4 would reach only 1280; an empty picture still gives 1.
    return std::clamp(up, 1, std::max(1, maxTexture / source));
  };
  return {factor(picture.width, kScreenWidth), factor(picture.height, kScreenHeight)};
}

Rect changedBox(const std::uint8_t* before, const std::uint8_t* after, Size size) {
  int left = size.width, right = -1, top = -1, bottom = -1;
  for (int y = 0; y < size.height; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * size.width;
    if (std::memcmp(before + at, after + at, static_cast<std::size_t>(size.width)) == 0) continue;
    if (top < 0) top = y;
    bottom = y;
    // The scans need no bounds check: memcmp has just found a difference in this row.
    int x = 0;
    while (before[at + x] == after[at + x]) ++x;
    left = std::min(left, x);
    x = size.width - 1;
    while (before[at + x] == after[at + x]) --x;
    right = std::max(right, x);
  }
  if (top < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace skyvolta
