/*
 * Keeps three small pictures as tables of colour numbers and hands them out in two forms.
 * buildSpriteImages() paints them through the pixel service and stores what it captures in the
 * global images, so it has to run before those are drawn. pictureColours() reads the same tables
 * directly and does not depend on that call.
 */
#include "game/sprites.h"

namespace skyvolta {

SpriteImage ExplosionImage;
SpriteImage EnemyImage;
SpriteImage JetImage;

// clang-format off
const int kPictureTables[3][kPictureRows][kPictureColumns] = {
    // Explosion: a yellow and brown burst with a red core; the 60 is drawn as white.
    {{ 0,  0,  0,  0,  0,  0, 14,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0},
     { 0,  0,  0,  0,  0,  0, 14, 14,  0,  0,  8,  8,  0,  0,  0,  0,  0},
     { 0,  0,  0,  9,  9, 14,  6, 14, 14, 14,  8,  8,  0,  0,  0,  0,  0},
     { 0,  0,  9,  9,  9, 14,  6,  6, 60, 14,  8,  8,  0,  0,  0,  0,  0},
     { 0,  1,  1,  1, 14,  6,  4,  4,  6, 14, 14, 14,  0,  0,  0,  0,  0},
     {14, 14, 14, 14,  6,  6,  4,  4,  4,  6, 14, 14, 14, 14, 14,  0,  0},
     { 0,  1,  1,  1, 14, 14,  6,  6,  6, 14, 14, 14,  0,  0,  0,  0,  0},
     { 0,  0,  0,  0,  1, 14, 14,  6, 14,  0,  0,  0,  0,  0,  0,  0,  0},
     { 0,  0,  0,  0,  0,  0, 14, 14, 14,  0,  0,  0,  0,  0,  0,  0,  0},
     { 0,  0,  0,  0,  0,  0,  0, 14,  0,  0,  0,  0,  0,  0,  0,  0,  0}},
    // Enemy: a blue craft, nose to the left, flame at its right end.
    {{ 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0},
     { 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  8,  8,  0,  0,  0,  0,  0},
     { 0,  0,  0,  9,  9,  0,  0,  0,  0,  8,  8,  8,  0,  0,  0,  0,  0},
     { 0,  0,  9,  9,  9,  9,  0,  0,  8,  8,  8,  8,  0,  0,  0,  0,  0},
     { 0,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  0, 14, 14,  0,  0},
     { 1,  1,  1,  1,  1,  8,  8,  8,  8,  1,  1,  1,  0,  6,  6, 14, 14},
     { 0,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  0, 14, 14,  0,  0},
     { 0,  0,  0,  0,  1,  1,  1,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0},
     { 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0},
     { 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0}},
    // Jet: dark grey with a red stripe, nose to the right at row 8.
    {{ 7,  7,  7,  7,  7,  7,  7,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0},
     { 4,  8,  8,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0},
     { 1,  4,  8,  8,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0},
     { 8,  1,  4,  8,  8,  0,  0,  0,  0,  0,  1,  1,  0,  0,  0,  0,  0},
     { 8,  8,  1,  4,  8,  8,  0,  0,  0,  1,  1,  1,  1,  0,  0,  0,  0},
     { 8,  8,  8,  1,  4,  8,  8,  8,  8,  8,  8,  8,  8,  8,  0,  0,  0},
     { 8,  8,  8,  1,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  8,  8,  0},
     { 0,  8,  8,  1,  4,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8},
     { 0,  0,  8,  1,  4,  8,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0},
     { 0,  0,  7,  7,  7,  7,  7,  7,  7,  0,  0,  0,  0,  0,  0,  0,  0}},
};
// clang-format on

std::array<std::uint8_t, kPictureRows * kPictureColumns> pictureColours(int table) {
  // The table number is used as an index without a check, so it must be 0 to 2.
  std::array<std::uint8_t, kPictureRows * kPictureColumns> colours{};
  for (int r = 0; r < kPictureRows; ++r) {
    for (int c = 0; c < kPictureColumns; ++c) {
      const int colour = kPictureTables[table][r][c];
      // Row 3, column 8 of the explosion lands at 3 * 17 + 8 = 59, and its 60 is stored as 15.
      colours[static_cast<std::size_t>(r * kPictureColumns + c)] =
          static_cast<std::uint8_t>(colour > 15 ? 15 : colour);
    }
  }
  return colours;
}

void buildSpriteImages() {
  // Same order as the first index of kPictureTables; swapping two entries would store one picture
  // under another's name.
  SpriteImage* const images[3] = {&ExplosionImage, &EnemyImage, &JetImage};
  for (int table = 0; table < 3; ++table) {
    // Zeros are plotted too, so each table replaces the whole picture before it.
    for (int r = 1; r <= kPictureRows; ++r) {
      for (int c = 1; c <= kPictureColumns; ++c) {
        // Pixels count from 1 and table cells from 0: the first cell goes to (1, 1) and the last
        // to (17, 10), the far corner of the capture. Row 0 and column 0 are captured but not
        // plotted here.
        setPixel(static_cast<float>(c), static_cast<float>(r), kPictureTables[table][r - 1][c - 1]);
      }
    }
    *images[table] = captureImage(0, 0, kPictureColumns, kPictureRows);
  }
}

}  // namespace skyvolta
