// Plays one game headless with a simple pilot and prints its keys as a key script, so that whole
// games (a win, a loss) can be replayed and pictured. Usage: skyvolta-autopilot [CLOCK] [win|loss]

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontends/headless/headless_platform.h"
#include "game/game.h"

namespace skyvolta {
namespace {

bool inWindowAt(int i, float jetY) {
  return inHitWindow(game.enemyY[i], jetY);
}

// Whether enemy i reaches the collision column in the frame after next, when a move chosen now
// has taken effect and a shot chosen then comes too late.
bool crossesInTwo(int i) {
  const float x = game.enemyX[i];
  for (const float speed : {game.enemySpeed[i], -4.0f}) {
    if (x + speed > kCollisionX && x + 2 * speed <= kCollisionX) return true;
  }
  return false;
}

bool safeAt(float jetY) {
  for (int i = 0; i < 3; ++i) {
    if (crossesInTwo(i) && inWindowAt(i, jetY)) return false;
  }
  return true;
}

// The pilot's choice for the next frame: fire at anything level with the jet, otherwise line up
// with the nearest enemy still ahead, never moving into one about to arrive. A losing pilot just
// sits still.
const char* choose(bool toWin) {
  if (!toWin) return nullptr;
  for (int i = 0; i < 3; ++i) {
    if (inWindowAt(i, game.jetY)) return "enter";
  }
  int nearest = -1;
  for (int i = 0; i < 3; ++i) {
    if (game.enemyX[i] <= kCollisionX) continue;
    if (nearest < 0 || game.enemyX[i] < game.enemyX[nearest]) nearest = i;
  }
  if (nearest < 0) return nullptr;
  const float target = std::clamp(game.enemyY[nearest], kEnemyTop, kEnemyBottom);
  if (target < game.jetY && safeAt(game.jetY - kJetStep)) return "8";
  if (target > game.jetY && safeAt(game.jetY + kJetStep)) return "5";
  return nullptr;
}

}  // namespace
}  // namespace skyvolta

int main(int argc, char** argv) {
  using namespace skyvolta;
  const double clock = argc > 1 ? std::atof(argv[1]) : 45296.25;
  const bool toWin = argc <= 2 || std::string(argv[2]) != "loss";
  HeadlessPlatform platform(clock);
  std::vector<std::pair<int, const char*>> keys;
  keys.emplace_back(0, "enter");
  platform.pressDuringKeyWait(KeyPress::text('\r'));
  runProgram(platform, [&] {
    startUp();
    for (;;) {
      if (const char* key = choose(toWin)) {
        const int poll = platform.polls() + 1;
        keys.emplace_back(poll, key);
        const std::string name = key;
        platform.pressAtPoll(poll, name == "enter" ? KeyPress::text('\r') : KeyPress::text(key[0]));
      }
      playFrame();
    }
  });
  std::printf("# %s for --clock %.2f, made by skyvolta-autopilot\n", toWin ? "a win" : "a loss",
              clock);
  for (const auto& [poll, key] : keys) std::printf("%d %s\n", poll, key);
  std::fprintf(stderr, "ended: %s after %d frames, score %g\n", endingName(gameEnding), frameNumber,
               static_cast<double>(game.scoreUnits * kPointsPerUnit));
  return 0;
}
