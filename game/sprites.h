#pragma once

#include <array>
#include <cstdint>

#include "services/services.h"

namespace skyvolta {

// The game's three pictures, captured once at start-up and never changed.
extern SpriteImage ExplosionImage;
extern SpriteImage EnemyImage;
extern SpriteImage JetImage;

inline constexpr int kPictureRows = 10;
inline constexpr int kPictureColumns = 17;

// The picture tables in the order they are built: explosion, enemy, jet; each 10 rows of 17
// colour numbers, top row first.
extern const int kPictureTables[3][kPictureRows][kPictureColumns];

inline constexpr int kExplosionTable = 0;
inline constexpr int kEnemyTable = 1;
inline constexpr int kJetTable = 2;

// A picture table's colours as the pixel service draws them (above 15 is 15), row by row: the
// picture without the screen, for an icon.
std::array<std::uint8_t, kPictureRows * kPictureColumns> pictureColours(int table);

// Plots each table at (1, 1) on the drawing page and captures (0, 0)-(17, 10) into its image.
// Leaves the jet picture on the drawing page; shows nothing.
void buildSpriteImages();

}  // namespace skyvolta
