#include <gtest/gtest.h>

#include "frontends/common/icon.h"
#include "frontends/common/picture_shape.h"
#include "platform/palette.h"

namespace skyvolta {
namespace {

TEST(WindowShapeTest, DefaultSizeIsTheLargestWholeMultipleIn85Percent) {
  struct Case {
    Size desktop;
    Size want;
  };
  const Case cases[] = {
      {{1920, 1050}, {960, 720}},    // 85 %: 1632 x 892 -> 3 times
      {{1920, 1200}, {1280, 960}},   // 1632 x 1020 -> 4 times
      {{2560, 1400}, {1280, 960}},   // height-bound: 1190 / 240 -> 4
      {{3840, 2130}, {2240, 1680}},  // 1810 / 240 -> 7
      {{1280, 720}, {640, 480}},     // 612 / 240 -> 2
      {{1506, 1130}, {1280, 960}},   // 85 % is just over 4 times
      {{1505, 1130}, {960, 720}},    // and just under
      {{640, 480}, {320, 240}},      // 408 / 240 -> 1
      {{200, 100}, {320, 240}},      // smaller than the page: still scale 1
      {{0, 0}, {320, 240}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(defaultWindowSize(c.desktop), c.want) << c.desktop.width << " x " << c.desktop.height;
  }
}

TEST(WindowShapeTest, PictureIsTheLargestCentred4By3Rectangle) {
  struct Case {
    Size output;
    Rect want;
  };
  const Case cases[] = {
      {{960, 720}, {0, 0, 960, 720}},        // exactly 4:3
      {{1920, 1080}, {240, 0, 1440, 1080}},  // bars left and right
      {{800, 1000}, {0, 200, 800, 600}},     // bars above and below
      {{1000, 700}, {33, 0, 933, 700}},      // 933.3 rounds to 933, bars 33 and 34
      {{1001, 701}, {33, 0, 935, 701}},      // 934.67 rounds up
      {{701, 1000}, {0, 237, 701, 526}},     // 525.75 rounds up
      {{321, 240}, {0, 0, 320, 240}},        // one spare column, on the right
      {{1, 1}, {0, 0, 1, 1}},
      {{0, 480}, {}},
      {{640, 0}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pictureRect(c.output), c.want) << c.output.width << " x " << c.output.height;
  }
}

TEST(WindowShapeTest, PrescaleIsTheSmallestWholeStepReachingThePicture) {
  struct Case {
    Rect picture;
    int maxTexture;
    Size want;
  };
  const Case cases[] = {
      {{0, 0, 320, 240}, 8192, {1, 2}},      // 240 / 200 = 1.2 -> 2
      {{0, 0, 960, 720}, 8192, {3, 4}},      // 3 across, 3.6 -> 4 down
      {{0, 0, 1280, 960}, 8192, {4, 5}},     // 4.8 -> 5
      {{240, 0, 1440, 1080}, 8192, {5, 6}},  // 4.5 -> 5, 5.4 -> 6
      {{0, 0, 1600, 1200}, 8192, {5, 6}},    // 1200 / 200 = 6 exactly
      {{0, 0, 100, 75}, 8192, {1, 1}},       // smaller than the page
      {{0, 0, 2880, 2160}, 2048, {6, 10}},   // bounded by the largest texture
      {{0, 0, 2880, 2160}, 100, {1, 1}},     // a texture smaller than the page: no step
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prescale(c.picture, c.maxTexture), c.want)
        << c.picture.width << " x " << c.picture.height << " max " << c.maxTexture;
  }
}

TEST(WindowShapeTest, IconEnlargesThePictureOnATransparentSquare) {
  // 3 x 2: red, black, white / black, blue, black.
  const std::uint8_t picture[] = {4, 0, 15, 0, 1, 0};
  const auto icon = iconPixels(picture, 3, 2, 8);
  ASSERT_EQ(icon.size(), 64u);
  // Scale 2 -> 6 x 4, placed at (1, 2).
  const auto at = [&](int x, int y) { return icon[static_cast<std::size_t>(y * 8 + x)]; };
  EXPECT_EQ(at(1, 2), 0xFF000000u | kPalette[4]);
  EXPECT_EQ(at(2, 3), 0xFF000000u | kPalette[4]);
  EXPECT_EQ(at(3, 2), 0u);  // colour 0 lets the desktop show through
  EXPECT_EQ(at(5, 3), 0xFFFFFFFFu);
  EXPECT_EQ(at(6, 3), 0xFFFFFFFFu);
  EXPECT_EQ(at(3, 4), 0xFF000000u | kPalette[1]);
  EXPECT_EQ(at(4, 5), 0xFF000000u | kPalette[1]);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(at(x, 0), 0u);
    EXPECT_EQ(at(x, 1), 0u);
    EXPECT_EQ(at(x, 6), 0u);
    EXPECT_EQ(at(x, 7), 0u);
  }
  for (int y = 0; y < 8; ++y) {
    EXPECT_EQ(at(0, y), 0u);
    EXPECT_EQ(at(7, y), 0u);
  }
}

}  // namespace
}  // namespace skyvolta
