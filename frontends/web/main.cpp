// The program in a web page: the game from its title to its end, then "Play again", as often as
// the player likes, without reloading the page.

#include "frontends/web/web_platform.h"
#include "game/game.h"

int main() {
  using namespace skyvolta;
  static WebPlatform page;
  const char* label = "Click to play";
  for (;;) {
    page.waitForPlay(label);
    const int status = runProgram(page, runGame);
    page.reportEnd(status, endingName(gameEnding), frameNumber);
    label = "Play again";
  }
}
