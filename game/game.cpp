#include "game/game.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/sprites.h"

namespace skyvolta {

GameState game;
Ending gameEnding = Ending::kNone;
int frameNumber = 0;
void (*onFrameEnd)() = nullptr;

namespace {

constexpr char kBlock = '\xDB';  // code page 437 full block

// floor(r x 190) for a new random r: 0 to 189. Worked out exactly (r has 24 bits, so a double
// holds the product without rounding); in single precision a few r just below a step would
// round up into the next height.
float randomHeight() {
  return static_cast<float>(std::floor(static_cast<double>(randomUnit()) * 190.0));
}

bool inWindow(int i) {
  return inHitWindow(game.enemyY[i], game.jetY);
}

[[noreturn]] void endWith(Ending ending) {
  gameEnding = ending;
  endProgram();
}

void showTitle() {
  clearPage();
  setTextColour(4);
  const std::string fullRow(27, kBlock);
  const std::string banner[5] = {
      fullRow,
      std::string(8, kBlock) + " Skyvolta " + std::string(9, kBlock),
      std::string(2, kBlock) + " By Corvane Tellimark " + std::string(3, kBlock),
      std::string(6, kBlock) + " June 25, 2002 " + std::string(6, kBlock),
      fullRow,
  };
  for (int line = 0; line < 5; ++line) {
    locate(11 + line, 7);
    printText(banner[line]);
    endLine();
  }
  locate(20, 8);
  setTextColour(7);
  printText("Use the numpad to move,");
  endLine();
  locate(21, 8);
  printText("and Enter to shoot.");
  endLine();
  copyPage();
}

// One pass of an end screen's message; `secondColumn` is where "Tellimark" stands.
void drawEndMessage(bool won, int secondColumn) {
  clearPage();
  locate(10, 10);
  setTextColour(4);
  if (won) {
    printText("With a score of");
    printNumber(game.scoreUnits * kPointsPerUnit);
    printText(", You Win!");
  } else {
    printText("You lost");
  }
  endLine();
  locate(11, 10);
  setTextColour(7);
  printText("Press any key to end");
  endLine();
  locate(20, 1);
  printText("Corvane");
  endLine();
  locate(20, secondColumn);
  printText("Tellimark");
  endLine();
}

void keepJetOnScreen() {
  // Mended: nothing held the jet before, so it could fly off the screen where it can't be drawn.
  game.jetY = std::clamp(game.jetY, kJetTopLimit, kJetBottomLimit);
}

}  // namespace

void startUp() {
  setScreen();
  seedRandom(static_cast<double>(secondsSinceMidnight()));
  buildSpriteImages();

  game = GameState{};
  for (float& y : game.enemyY) y = randomHeight() + 5;
  gameEnding = Ending::kNone;
  frameNumber = 0;

  showTitle();
  // The key that ends the wait stays queued, so the first frame acts on it.
  waitForKey(12);
}

void moveUp() {
  game.jetY -= kJetStep;
  keepJetOnScreen();
}

void moveDown() {
  game.jetY += kJetStep;
  keepJetOnScreen();
}

void fire() {
  // From the tip of the jet's nose across the screen; the part past x = 319 is cut off.
  drawLine(kJetX + 17, game.jetY + 8, kJetX + 17 + 300, game.jetY + 8, 4);
  for (int i = 0; i < 3; ++i) {
    if (!inWindow(i)) continue;
    // Faithful: the enemy's x does not matter; one behind the shot's start is hit too. The
    // second put takes the explosion away again by exclusive-or.
    for (int step = 0; step < 2; ++step) {
      putImage(game.enemyX[i], game.enemyY[i], ExplosionImage);
      pauseSixtyFourth();
      copyPage();
    }
    game.hits += 1;
    game.enemyX[i] = kEnemyReturnX;
    game.enemyY[i] = randomHeight();
    game.scoreUnits += 1;
  }
  game.shots += 1;
}

void quit() {
  endWith(Ending::kQuit);
}

const char* endingName(Ending ending) {
  switch (ending) {
    case Ending::kQuit:
      return "quit";
    case Ending::kLoss:
      return "loss";
    case Ending::kWin:
      return "win";
    case Ending::kNone:
      break;
  }
  return "none";
}

void showLoss() {
  clearPage();
  for (int pass = 0; pass < 200; ++pass) {
    drawEndMessage(false, 20);
    if (!pollKey().empty()) endWith(Ending::kLoss);
    copyPage();
  }
  endWith(Ending::kLoss);
}

void showWin() {
  clearPage();
  // The first 20 passes take no key, so the message is always seen.
  for (int pass = 0; pass < 20; ++pass) {
    drawEndMessage(true, 25);
    copyPage();
  }
  for (int pass = 0; pass < 200; ++pass) {
    drawEndMessage(true, 20);
    if (!pollKey().empty()) endWith(Ending::kWin);
    copyPage();
  }
  endWith(Ending::kWin);
}

void playFrame() {
  ++frameNumber;
  game.lastKey = pollKey();
  game.timeLeft -= 1;

  float xBefore[3];
  for (int i = 0; i < 3; ++i) {
    xBefore[i] = game.enemyX[i];
    game.enemyX[i] += game.enemySpeed[i];
  }

  // Printed where the cursor stands: row 1 after the last frame's clear, row 22 under the title.
  printText("Score");
  printNumber(game.scoreUnits * kPointsPerUnit);
  printText("                     ");
  printNumber(game.lives);
  printText("Lives");
  endLine();

  locate(23, 1);
  printText("Shots");
  printNumber(game.shots);
  printText("    Time");
  printNumber(game.timeLeft);
  printText("        ");
  printNumber(game.hits);
  printText("Hits");
  endLine();

  // Mended: a put that is refused (a start height of 190 to 194) draws nothing and play goes on.
  putImage(kJetX, game.jetY, JetImage);
  for (int i = 0; i < 3; ++i) putImage(game.enemyX[i], game.enemyY[i], EnemyImage);

  // Faithful: heights are pulled into range only after the enemies were drawn.
  for (float& y : game.enemyY) y = std::max(y, kEnemyTop);
  for (float& y : game.enemyY) y = std::min(y, kEnemyBottom);

  for (int i = 0; i < 3; ++i) {
    if (game.enemyX[i] < kEnemyLeaveX) {
      game.enemyX[i] = kEnemyReturnX;
      game.enemyY[i] = randomHeight();
    }
  }

  // Mended: at or below 0, so two collisions that take the last life still end the game.
  if (game.lives <= 0) showLoss();

  // Faithful: the speed stays as last set when the score falls back.
  if (game.scoreUnits > 10) std::fill(std::begin(game.enemySpeed), std::end(game.enemySpeed), -2);
  if (game.scoreUnits > 30) std::fill(std::begin(game.enemySpeed), std::end(game.enemySpeed), -3);
  if (game.scoreUnits > 50) std::fill(std::begin(game.enemySpeed), std::end(game.enemySpeed), -4);

  if (game.timeLeft == 0) showWin();

  for (int i = 0; i < 3; ++i) {
    // Mended: an enemy collides in the frame its left edge reaches or passes the collision
    // column, so at a speed of -3 it cannot slip through the jet.
    const bool reached = xBefore[i] > kCollisionX && game.enemyX[i] <= kCollisionX;
    if (inWindow(i) && reached) {
      game.jetY = kJetStartY;
      game.lives -= 1;
      game.scoreUnits -= 10;
    }
  }

  const std::string_view key = game.lastKey.view();
  const char last = key.empty() ? '\0' : key.back();
  // Faithful: only the last character counts, so Alt+F10 (0, "q") quits like "q".
  if (!key.empty() && last == '8') moveUp();
  if (!key.empty() && last == '5') moveDown();
  if (!key.empty() && last == 'q') quit();
  if (key == "\r") fire();

  copyPage();
  clearPage();
  if (onFrameEnd) onFrameEnd();
}

void runGame() {
  startUp();
  for (;;) playFrame();
}

}  // namespace skyvolta
