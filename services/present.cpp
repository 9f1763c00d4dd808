/*
 * Turns colour numbers into opaque pixels with one lookup each in a table computed at compile
 * time.
 */
#include "services/present.h"

#include <array>

#include "services/palette.h"
#include "services/platform/platform.h"

namespace skyvolta {
namespace {

constexpr std::array<std::uint32_t, 16> kOpaque = [] {
  std::array<std::uint32_t, 16> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = 0xFF000000u | kPalette[i];
  return table;
}();

}  // namespace

void pageToRgb32(const std::uint8_t* page, std::uint32_t* out) {
  // The mask keeps the index inside the table: 17 reads entry 1.
  for (int i = 0; i < kPageSize; ++i) out[i] = kOpaque[page[i] & 15];
}

}  // namespace skyvolta
