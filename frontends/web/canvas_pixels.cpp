/*
 * Converts a page to 32-bit colours, then reorders each word in place, so no second buffer is
 * needed.
 */
#include "frontends/web/canvas_pixels.h"

#include <bit>

#include "frontends/common/pixels.h"
#include "platform/platform.h"

namespace skyvolta {

static_assert(std::endian::native == std::endian::little,
              "ImageData bytes are laid out for a little-endian machine, as WebAssembly is");

void pageToImageData(const std::uint8_t* page, std::uint32_t* out) {
  pageToRgb32(page, out);
  for (int i = 0; i < kPageSize; ++i) {
    // For example 0xFF102030 becomes 0xFF302010, which lies in memory as 10 20 30 FF.
    const std::uint32_t argb = out[i];
    // 0xAARRGGBB -> 0xAABBGGRR: red and blue trade places.
    out[i] = (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
  }
}

}  // namespace skyvolta
