#pragma once

// The game: one global record, and flat steps over it in the order the rules give.

#include "services/services.h"

namespace skyvolta {

// The rules' constants.
inline constexpr float kJetX = 10;
inline constexpr float kJetStartY = 100;
inline constexpr float kJetStep = 3;
inline constexpr float kJetTopLimit = 0;
inline constexpr float kJetBottomLimit = kScreenHeight - 11;  // the jet image is 11 rows high
inline constexpr float kEnemyStartX[3] = {290, 190, 90};
inline constexpr float kEnemyStartSpeed = -1;
inline constexpr float kEnemyTop = 10;
inline constexpr float kEnemyBottom = 165;
inline constexpr float kEnemyLeaveX = 4;
inline constexpr float kEnemyReturnX = 300;
inline constexpr float kCollisionX = 20;
inline constexpr float kWindow = 10;  // hits and collisions: |enemy y - jet y| < 10
inline constexpr float kPointsPerUnit = 5;
inline constexpr float kFramesPerGame = 5000;
inline constexpr float kLivesPerGame = 3;

// Every counter, position and speed of the game. Each number is a single-precision value that
// always holds a whole number, so the rules' equality tests are exact. Enemies 1, 2 and 3 are
// indices 0, 1 and 2. The enemies' heights are drawn at start-up.
struct GameState {
  float jetY = kJetStartY;
  float enemyX[3] = {kEnemyStartX[0], kEnemyStartX[1], kEnemyStartX[2]};
  float enemyY[3] = {0, 0, 0};
  float enemySpeed[3] = {kEnemyStartSpeed, kEnemyStartSpeed, kEnemyStartSpeed};
  float scoreUnits = 0;
  float lives = kLivesPerGame;
  float shots = 0;
  float hits = 0;
  float timeLeft = kFramesPerGame;
  KeyPress lastKey;
};

extern GameState game;

// Whether an enemy whose top edge is at `enemyY` lies in the window of a jet at `jetY`: hit by
// its shot, or colliding with it at the collision column. Both bounds are strict.
constexpr bool inHitWindow(float enemyY, float jetY) {
  return enemyY - kWindow < jetY && enemyY + kWindow > jetY;
}

// How the program ended, for tools that watch a game.
enum class Ending { kNone, kQuit, kLoss, kWin };
extern Ending gameEnding;

// "quit", "loss", "win", or "none" while the game runs.
const char* endingName(Ending ending);

// Frames begun since start-up; 1 during the first frame.
extern int frameNumber;

// When set, called at the end of every frame, after its page copy and clear.
extern void (*onFrameEnd)();

// Sets up the screen, seeds the random numbers, builds the images, gives the game its start
// values and shows the title until a key or about 12 seconds.
void startUp();

// The player's actions.
void moveUp();
void moveDown();
void fire();
[[noreturn]] void quit();

// The end screens; both end the program.
[[noreturn]] void showLoss();
[[noreturn]] void showWin();

// One frame of play, all of its steps.
void playFrame();

// The program's entry: start-up, then frames until the program ends.
[[noreturn]] void runGame();

}  // namespace skyvolta
