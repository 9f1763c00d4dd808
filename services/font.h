#pragma once

#include <array>
#include <cstdint>

namespace skyvolta {

// The IBM PC 8 x 8 character set in code page 437 order; row 0 is the top row and bit 7 the
// leftmost pixel.
extern const std::array<std::array<std::uint8_t, 8>, 256> kFont8x8;

}  // namespace skyvolta
