// The program: the game in a desktop window. It takes no options.

#include <cstdio>
#include <memory>
#include <string>

#include "game/game.h"
#include "game/sprites.h"
#include "services/platform/sdl/sdl_platform.h"
#include "services/platform/window_shape.h"

namespace {

// The jet picture, as the game draws it, on a transparent square.
skyvolta::WindowIcon jetIcon() {
  using namespace skyvolta;
  std::uint8_t colours[kPictureRows * kPictureColumns];
  for (int r = 0; r < kPictureRows; ++r) {
    for (int c = 0; c < kPictureColumns; ++c) {
      colours[r * kPictureColumns + c] = static_cast<std::uint8_t>(kPictureTables[2][r][c]);
    }
  }
  constexpr int kIconSize = 64;
  return {kIconSize, iconPixels(colours, kPictureColumns, kPictureRows, kIconSize)};
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<skyvolta::SdlPlatform> window = skyvolta::SdlPlatform::open(jetIcon(), error);
  if (!window) {
    std::fprintf(stderr, "skyvolta: cannot open a window: %s\n", error.c_str());
    return 1;
  }
  return skyvolta::runProgram(*window, skyvolta::runGame);
}
