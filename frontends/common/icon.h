#pragma once

// The program's icon: a small picture of colour numbers on a transparent square.

#include <cstdint>
#include <vector>

namespace skyvolta {

// A square icon of size x size pixels, 0xAARRGGBB, the picture (colour numbers, row by row)
// enlarged by a whole number and centred; colour 0 is transparent.
std::vector<std::uint32_t> iconPixels(const std::uint8_t* colours, int width, int height, int size);

}  // namespace skyvolta
