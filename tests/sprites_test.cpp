/*
 * Checks the sprite images and both pages after buildSpriteImages() runs on a headless machine.
 * The fixture rebuilds before each test and reduces the pages to two flags; the images are read
 * directly.
 */
#include "game/sprites.h"

#include <gtest/gtest.h>

#include "tests/support/pages.h"

namespace skyvolta {
namespace {

using testing::pixel;
using testing::runOn;

class SpritesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HeadlessPlatform platform;
    runOn(platform, [&] {
      buildSpriteImages();
      jetLeftOnPage = true;
      for (int r = 1; r <= kPictureRows; ++r) {
        for (int c = 1; c <= kPictureColumns; ++c) {
          // Table 2 is the jet: its entry [0][0] must sit at page pixel (1, 1), uncapped.
          const int want = kPictureTables[2][r - 1][c - 1];
          if (pixel(drawingPage(), c, r) != want) jetLeftOnPage = false;
        }
      }
      shownBlank = true;
      for (int i = 0; i < kPageSize; ++i) shownBlank = shownBlank && shownPage()[i] == 0;
    });
  }
  // Both flags start false, so a body that never runs fails the test.
  bool jetLeftOnPage = false;
  bool shownBlank = false;
};

TEST_F(SpritesTest, ImagesHoldTheTablesBehindABlackFirstRowAndColumn) {
  const SpriteImage* images[] = {&ExplosionImage, &EnemyImage, &JetImage};
  for (int i = 0; i < 3; ++i) {
    const SpriteImage& image = *images[i];
    // A wrong size ends the test here, before at() is called with coordinates up to (17, 10).
    ASSERT_EQ(image.width, 18);
    ASSERT_EQ(image.height, 11);
    for (int x = 0; x < 18; ++x) EXPECT_EQ(image.at(x, 0), 0) << "image " << i;
    for (int y = 0; y < 11; ++y) EXPECT_EQ(image.at(0, y), 0) << "image " << i;
    for (int r = 1; r <= kPictureRows; ++r) {
      for (int c = 1; c <= kPictureColumns; ++c) {
        const int value = kPictureTables[i][r - 1][c - 1];
        // Images cap values at 15, so an entry of 20 must read back as 15.
        EXPECT_EQ(image.at(c, r), value > 15 ? 15 : value)
            << "image " << i << " at " << c << "," << r;
      }
    }
  }
  EXPECT_EQ(ExplosionImage.at(9, 4), 15);
  EXPECT_EQ(JetImage.at(17, 8), 8) << "the jet's nose";
  EXPECT_EQ(EnemyImage.at(1, 6), 1) << "the enemy's nose";
}

TEST_F(SpritesTest, BuildingShowsNothingAndLeavesTheJetOnTheDrawingPage) {
  EXPECT_TRUE(shownBlank);
  EXPECT_TRUE(jetLeftOnPage);
}

}  // namespace
}  // namespace skyvolta
