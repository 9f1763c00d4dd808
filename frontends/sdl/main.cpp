// The program: the game in a desktop window. It takes no options.

#include <cstdio>
#include <memory>
#include <string>

#include "frontends/common/icon.h"
#include "frontends/sdl/sdl_platform.h"
#include "game/game.h"
#include "game/sprites.h"

int main() {
  using namespace skyvolta;
  constexpr int kIconSize = 64;
  const auto jet = pictureColours(kJetTable);
  const WindowIcon icon{kIconSize,
                        iconPixels(jet.data(), kPictureColumns, kPictureRows, kIconSize)};
  std::string error;
  std::unique_ptr<SdlPlatform> window = SdlPlatform::open(icon, error);
  if (!window) {
    std::fprintf(stderr, "skyvolta: cannot open a window: %s\n", error.c_str());
    return 1;
  }
  return runProgram(*window, runGame);
}
