#include <gtest/gtest.h>

#include <vector>

#include "frontends/common/pixels.h"
#include "platform/palette.h"
#include "platform/platform.h"

namespace skyvolta {
namespace {

// pageToRgb32() itself and every other way this machine can run, each held to the same checks.
std::vector<PageConverter> everyConverter() {
  std::vector<PageConverter> all = {{"pageToRgb32", pageToRgb32}};
  for (const PageConverter& c : pageConverters()) all.push_back(c);
  return all;
}

TEST(Present, ColoursBecomeOpaquePaletteEntries) {
  struct Case {
    std::uint8_t colour;
    std::uint32_t want;
  };
  const Case cases[] = {
      {0, 0xFF000000},  {1, 0xFF0000AA},  {6, 0xFFAA5500},  {7, 0xFFAAAAAA},    {8, 0xFF555555},
      {14, 0xFFFFFF55}, {15, 0xFFFFFFFF}, {16, 0xFF000000}, {0x96, 0xFFAA5500}, {255, 0xFFFFFFFF},
  };
  for (const PageConverter& converter : everyConverter()) {
    for (const Case& c : cases) {
      // At the first, a middle and the last pixel, so that no part of the page is left out.
      for (const int at : {0, kPageSize / 2 + 5, kPageSize - 1}) {
        std::vector<std::uint8_t> page(kPageSize, 3);
        page[static_cast<std::size_t>(at)] = c.colour;
        std::vector<std::uint32_t> out(kPageSize, 0x12345678);
        converter.convert(page.data(), out.data());
        EXPECT_EQ(out[static_cast<std::size_t>(at)], c.want)
            << converter.name << ": colour " << int{c.colour} << " at " << at;
      }
    }
  }
}

TEST(Present, EveryPixelOfAMixedPage) {
  // Every byte value at every offset within a 16-pixel stretch, in runs that do not line up.
  std::vector<std::uint8_t> page(kPageSize);
  for (int i = 0; i < kPageSize; ++i) page[static_cast<std::size_t>(i)] = (i * 7 + i / 256) & 0xFF;
  for (const PageConverter& converter : everyConverter()) {
    std::vector<std::uint32_t> out(kPageSize, 0);
    converter.convert(page.data(), out.data());
    int wrong = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
      if (out[i] != (0xFF000000u | kPalette[page[i] & 15])) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << converter.name;
  }
}

}  // namespace
}  // namespace skyvolta
