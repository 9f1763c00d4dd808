#pragma once

// Turning a page of colour numbers into the 32-bit pixels a window or a picture file takes.

#include <cstdint>
#include <vector>

namespace skyvolta {

// Writes the kPageSize pixels of `page` to `out` as 0xFFRRGGBB in the 16-colour palette: opaque
// ARGB, which also reads as XRGB. Only the low 4 bits of a colour number count.
void pageToRgb32(const std::uint8_t* page, std::uint32_t* out);

// Every way of doing the same that this machine can run, fastest first; pageToRgb32() uses the
// first. For the tests and the benchmarks, which try each one.
struct PageConverter {
  const char* name;
  void (*convert)(const std::uint8_t* page, std::uint32_t* out);
};
std::vector<PageConverter> pageConverters();

}  // namespace skyvolta
