#pragma once

// Writing pictures as PNG files, for the tools that keep pages and the program's icon.

#include <cstdint>
#include <string>

namespace skyvolta {

// Writes width x height pixels of 0xAARRGGBB, row by row, to `path`: as RGB, or as RGBA when
// `withAlpha` is set. Returns an empty string when the whole file was written, else the reason;
// the file is written under a temporary name and put in place whole (see FileInPlace), so that
// `path` is as it was before when the writing fails.
std::string writePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
                     bool withAlpha);

}  // namespace skyvolta
