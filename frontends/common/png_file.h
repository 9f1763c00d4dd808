#pragma once

// Writing pictures as PNG files, for the tools that keep pages and the program's icon.

#include <cstdint>
#include <string>

namespace skyvolta {

// Writes width x height pixels of 0xAARRGGBB, row by row, to `path`: as RGB, or as RGBA when
// `withAlpha` is set. Returns an empty string when the whole file was written, else the reason;
// then `path` is as it was before (see replaceFile()).
std::string writePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
                     bool withAlpha);

}  // namespace skyvolta
