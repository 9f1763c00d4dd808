#pragma once

// Turning a page of colour numbers into the 32-bit pixels a window or a picture file takes.

#include <cstdint>

namespace skyvolta {

// Writes the kPageSize pixels of `page` to `out` as 0xFFRRGGBB in the 16-colour palette: opaque
// ARGB, which also reads as XRGB. Only the low 4 bits of a colour number count.
void pageToRgb32(const std::uint8_t* page, std::uint32_t* out);

}  // namespace skyvolta
