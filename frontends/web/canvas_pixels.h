#pragma once

// A page as the bytes of a canvas's ImageData: red, green, blue and alpha in that order, which
// a little-endian 32-bit word holds as 0xAABBGGRR, the other way round from pageToRgb32().

#include <cstdint>

namespace skyvolta {

// Writes the kPageSize pixels of `page` to `out` as ImageData bytes, through pageToRgb32().
void pageToImageData(const std::uint8_t* page, std::uint32_t* out);

}  // namespace skyvolta
