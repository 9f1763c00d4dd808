/*
 * Runs the same random operations on the real drawing and shown pages and on two plain arrays, and
 * compares them. Each operation is applied to the platform first and then to the model by simple
 * loops or memory calls. The shown page is compared after every step, the drawing page only at
 * some steps and at the end.
 */
#include "tests/support/pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>

namespace skyvolta {
namespace {

using testing::runOn;

using Page = std::array<std::uint8_t, kPageSize>;

bool same(const std::uint8_t* page, const Page& want) {
  return std::memcmp(page, want.data(), want.size()) == 0;
}

// Random runs of drawing, capturing, putting, scrolling, copying and clearing against a plain
// model of the two pages. The drawing page is looked at only now and then, so that runs of
// operations go by between looks, as in a frame.
TEST(Pages, CopiesClearsAndDrawingMatchAPlainModel) {
  for (const unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 random(seed);
    // Taking the remainder of the generator's own output, instead of using a standard
    // distribution, gives the same steps with every standard library, so a reported seed and step
    // can be repeated.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    HeadlessPlatform platform;
    Page shown{}, drawing{};
    // Declared outside the function given to runOn so that the final message can still name the
    // step where it stopped.
    int step = 0;
    runOn(platform, [&] {
      for (; step < 400 && !::testing::Test::HasFailure(); ++step) {
        switch (below(8)) {
          case 0:
          case 1: {
            // Colour 0 is left out, so a plotted pixel differs from a cleared page.
            const int x = below(kScreenWidth), y = below(kScreenHeight), colour = 1 + below(15);
            setPixel(static_cast<float>(x), static_cast<float>(y), colour);
            drawing[static_cast<std::size_t>(y * kScreenWidth + x)] =
                static_cast<std::uint8_t>(colour);
            break;
          }
          case 2: {  // capture a rectangle and put it back elsewhere
            // Both corners belong to the image, so x + 17 and y + 10 give 18 by 11 pixels; the
            // largest x is 301, which ends at column 318.
            const int x = below(kScreenWidth - 18), y = below(kScreenHeight - 11);
            const SpriteImage image =
                captureImage(static_cast<float>(x), static_cast<float>(y),
                             static_cast<float>(x + 17), static_cast<float>(y + 10));
            for (int r = 0; r < 11; ++r) {
              for (int c = 0; c < 18; ++c) {
                ASSERT_EQ(image.at(c, r),
                          drawing[static_cast<std::size_t>((y + r) * kScreenWidth + x + c)]);
              }
            }
            const int tx = below(kScreenWidth - 18), ty = below(kScreenHeight - 11);
            ASSERT_TRUE(putImage(static_cast<float>(tx), static_cast<float>(ty), image));
            // Putting combines by exclusive or, so an image put exactly where it was captured
            // turns that area to 0.
            for (int r = 0; r < 11; ++r) {
              for (int c = 0; c < 18; ++c) {
                drawing[static_cast<std::size_t>((ty + r) * kScreenWidth + tx + c)] ^=
                    image.at(c, r);
              }
            }
            break;
          }
          case 3: {  // scroll the text window by one row
            locate(24, 1);
            endLine();
            // One text row is 8 lines of 320 pixels, or 2560 bytes. Rows 2 to 24 move up and row
            // 24 is cleared, while row 25 stays as it was.
            constexpr int row = 8 * kScreenWidth;
            std::memmove(drawing.data(), drawing.data() + row, 23 * row);
            std::memset(drawing.data() + 23 * row, 0, row);
            break;
          }
          case 4:
          case 5:
            copyPage();
            shown = drawing;
            ASSERT_TRUE(same(platform.lastShown().data(), shown)) << "the page presented";
            break;
          case 6:
            clearPage();
            drawing.fill(0);
            break;
          case 7:
            ASSERT_TRUE(same(drawingPage(), drawing)) << "the drawing page";
            break;
        }
        ASSERT_TRUE(same(shownPage(), shown)) << "the shown page";
      }
      EXPECT_TRUE(same(drawingPage(), drawing)) << "the drawing page at the end";
    });
    EXPECT_FALSE(::testing::Test::HasFailure()) << "seed " << seed << ", step " << step;
  }
}

}  // namespace
}  // namespace skyvolta
