// Plays one game headless with a simple pilot and prints its keys as a key script, so that whole
// games (a win, a loss) can be replayed and pictured. Usage: skyvolta-autopilot [CLOCK] [win|loss]
// The pilot aims at a win unless told "loss"; the script's header says what the game really was.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frontends/common/key_script.h"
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
  constexpr const char* kUsage = "usage: skyvolta-autopilot [CLOCK] [win|loss]";
  const auto refuse = [&](std::string message) {
    for (char& c : message) {
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    std::fprintf(stderr, "skyvolta-autopilot: %s (%s)\n", message.c_str(), kUsage);
    return 2;
  };
  if (argc > 3) return refuse(std::string("unexpected argument '") + argv[3] + "'");
  std::int64_t clock = 4'529'625;  // hundredths since midnight: 12:34:56.25
  if (argc > 1) {
    const std::optional<std::int64_t> given = parseClock(argv[1]);
    if (!given) {
      return refuse(std::string("bad CLOCK '") + argv[1] +
                    "': give seconds since midnight, from 0 to below 86400");
    }
    clock = *given;
  }
  const std::string aim = argc > 2 ? argv[2] : "win";
  if (aim != "win" && aim != "loss") return refuse("bad aim '" + aim + "': give win or loss");
  const bool toWin = aim == "win";

  HeadlessPlatform platform;
  platform.setTimeOfDay(clock * (kNanosecondsPerSecond / 100));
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
  // The script names the clock as the game read it, so that it replays to the same game.
  const std::string ending = endingName(gameEnding);
  std::printf("# a %s for --clock %s, made by skyvolta-autopilot\n%s\n", ending.c_str(),
              clockText(clock).c_str(), clockLine(clock).c_str());
  for (const auto& [poll, key] : keys) std::printf("%d %s\n", poll, key);
  if (std::fflush(stdout) != 0) {
    std::fprintf(stderr, "skyvolta-autopilot: cannot write the key script: %s\n",
                 std::strerror(errno));
    return 1;
  }
  std::fprintf(stderr, "ended: %s after %d frames, score %g\n", ending.c_str(), frameNumber,
               static_cast<double>(game.scoreUnits * kPointsPerUnit));
  return 0;
}
