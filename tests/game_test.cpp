// Whole-game scenarios on the headless machine: the state the rules fix after each step, and
// the pixels of the shown pages where the rules place them.

#include "game/game.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "game/sprites.h"
#include "tests/support/pages.h"

namespace skyvolta {
namespace {

using testing::cellBlank;
using testing::pixel;
using testing::rowShows;
using Page = HeadlessPlatform::Page;

const std::string kBlocks(27, '\xDB');

std::string blocks(int n) {
  return std::string(static_cast<std::size_t>(n), '\xDB');
}

// A game on the headless machine that keeps every page it shows.
struct Session {
  HeadlessPlatform platform{45296.25};
  std::vector<Page> shown;
  int keepFrom = 0;  // pages shown up to this count are not kept
  int status = -1;

  Session() {
    platform.onPresent([this](const Page& page) {
      if (platform.presents() > keepFrom) shown.push_back(page);
    });
  }

  // Runs `body` as the program; the program may end inside it.
  void run(const std::function<void()>& body) { status = runProgram(platform, body); }

  // Start-up with the enemies parked where they touch nothing, then `body`.
  void fromQuietStart(const std::function<void()>& body) {
    run([&] {
      startUp();
      park();
      body();
    });
  }

  static void park() {
    game.enemyX[0] = 250;
    game.enemyX[1] = 200;
    game.enemyX[2] = 150;
    game.enemyY[0] = 30;
    game.enemyY[1] = 45;
    game.enemyY[2] = 60;
  }
};

// --- Start-up and the title ------------------------------------------------------------------

TEST(StartUp, TitleAndStartValues) {
  Session s;
  s.run([&] {
    startUp();
    EXPECT_EQ(game.jetY, 100);
    EXPECT_EQ(game.enemyX[0], 290);
    EXPECT_EQ(game.enemyX[1], 190);
    EXPECT_EQ(game.enemyX[2], 90);
    // The first three draws after seeding with 45296.25, each floor(r * 190) + 5.
    EXPECT_EQ(game.enemyY[0], 170);
    EXPECT_EQ(game.enemyY[1], 77);
    EXPECT_EQ(game.enemyY[2], 5);
    for (float v : game.enemySpeed) EXPECT_EQ(v, -1);
    EXPECT_EQ(game.lives, 3);
    EXPECT_EQ(game.timeLeft, 5000);
    EXPECT_EQ(game.scoreUnits + game.shots + game.hits, 0);
    EXPECT_EQ(cursorRow(), 22);
    EXPECT_EQ(cursorColumn(), 1);
    EXPECT_EQ(textColour(), 7);
    for (int i = 0; i < kPageSize; ++i) ASSERT_EQ(drawingPage()[i], shownPage()[i]);
  });
  ASSERT_EQ(s.shown.size(), 1u);
  const std::uint8_t* title = s.shown[0].data();
  EXPECT_TRUE(rowShows(title, 11, 7, kBlocks, 4));
  EXPECT_TRUE(rowShows(title, 12, 7, blocks(8) + " Skyvolta " + blocks(9), 4));
  EXPECT_TRUE(rowShows(title, 13, 7, blocks(2) + " By Corvane Tellimark " + blocks(3), 4));
  EXPECT_TRUE(rowShows(title, 14, 7, blocks(6) + " June 25, 2002 " + blocks(6), 4));
  EXPECT_TRUE(rowShows(title, 15, 7, kBlocks, 4));
  EXPECT_TRUE(cellBlank(title, 11, 6));
  EXPECT_TRUE(cellBlank(title, 11, 34));
  EXPECT_TRUE(rowShows(title, 20, 8, "Use the numpad to move,", 7));
  EXPECT_TRUE(rowShows(title, 21, 8, "and Enter to shoot.", 7));
  // The jet picture that building the images left behind is cleared away.
  for (int row = 1; row <= 2; ++row) {
    for (int column = 1; column <= 3; ++column) EXPECT_TRUE(cellBlank(title, row, column));
  }
}

TEST(StartUp, TitleWaitEnds) {
  struct Case {
    const char* name;
    std::function<void(HeadlessPlatform&)> schedule;
    std::int64_t waited;  // from the title's page copy and its frame slot
    std::string firstKey;
  };
  const Case cases[] = {
      {"by itself after 218 ticks", [](HeadlessPlatform&) {}, 218 * kTickNanoseconds, ""},
      {"at Enter, which the first frame reads",
       [](HeadlessPlatform& p) { p.pressDuringKeyWait(KeyPress::text('\r')); }, 1'000'000, "\r"},
      {"at Shift, and the first frame reads nothing",
       [](HeadlessPlatform& p) { p.pressDuringKeyWait(KeyPress::noText()); }, 1'000'000, ""},
  };
  for (const Case& c : cases) {
    Session s;
    c.schedule(s.platform);
    s.run([&] {
      startUp();
      EXPECT_EQ(s.platform.now(), kFrameNanoseconds + c.waited) << c.name;
      EXPECT_EQ(pollKey().view(), c.firstKey) << c.name;
    });
  }
}

TEST(StartUp, EnterOnTheTitleFiresInTheFirstFrame) {
  Session s;
  s.platform.pressDuringKeyWait(KeyPress::text('\r'));
  s.fromQuietStart([] {
    playFrame();
    EXPECT_EQ(game.shots, 1);
  });
}

// --- The frame's picture ---------------------------------------------------------------------

TEST(Frame, FirstFrameIsDrawnOverTheTitle) {
  Session s;
  s.fromQuietStart([] {
    playFrame();
    playFrame();
  });
  ASSERT_EQ(s.shown.size(), 3u);
  const std::uint8_t* first = s.shown[1].data();
  EXPECT_TRUE(rowShows(first, 12, 7, blocks(8) + " Skyvolta ", 4));
  EXPECT_TRUE(rowShows(first, 21, 8, "and Enter to shoot.", 7));
  EXPECT_TRUE(rowShows(first, 22, 1, "Score 0 " + std::string(21, ' ') + " 3 Lives", 7));
  EXPECT_TRUE(rowShows(first, 23, 1, "Shots 0     Time 4999          0 Hits", 7));
  EXPECT_TRUE(cellBlank(first, 22, 38));

  const std::uint8_t* second = s.shown[2].data();
  EXPECT_TRUE(rowShows(second, 1, 1, "Score 0 " + std::string(21, ' ') + " 3 Lives", 7));
  EXPECT_TRUE(rowShows(second, 23, 1, "Shots 0     Time 4998          0 Hits", 7));
  for (int c = 1; c <= kTextColumns; ++c) EXPECT_TRUE(cellBlank(second, 22, c));
  for (int c = 1; c <= kTextColumns; ++c) EXPECT_TRUE(cellBlank(second, 12, c));
}

TEST(Frame, JetAndEnemiesArePutByExclusiveOr) {
  Session s;
  s.fromQuietStart([] {
    game.enemyX[1] = 201;  // two enemies overlapping: after this frame's move, 249 and 199
    game.enemyY[1] = 30;
    game.enemyX[0] = 200;
    playFrame();
  });
  const std::uint8_t* page = s.shown.back().data();
  for (int y = 0; y < 11; ++y) {
    for (int x = 0; x < 18; ++x) {
      ASSERT_EQ(pixel(page, 10 + x, 100 + y), JetImage.at(x, y)) << x << "," << y;
    }
  }
  // Enemies 1 and 2 now stand at x 199 and 200 on the same rows.
  EXPECT_EQ(pixel(page, 199 + 5, 30 + 6), EnemyImage.at(5, 6) ^ EnemyImage.at(4, 6));
}

TEST(Frame, StatusLinesFollowTheTextRulesWhenNumbersGrow) {
  Session s;
  s.fromQuietStart([] {
    playFrame();
    game.shots = 100;
    game.hits = 100;
    playFrame();  // 10 digits in the bottom line: Hits wraps to row 24 and the page scrolls
    game.shots = 0;
    game.hits = 0;
    game.scoreUnits = 2000;  // a five-digit score: Lives moves to row 2
    playFrame();
  });
  ASSERT_EQ(s.shown.size(), 4u);
  const std::uint8_t* scrolled = s.shown[2].data();
  EXPECT_TRUE(rowShows(scrolled, 22, 1, "Shots 100     Time 4998          100 ", 7));
  EXPECT_TRUE(rowShows(scrolled, 23, 1, "Hits", 7));
  for (int c = 1; c <= 12; ++c) EXPECT_TRUE(cellBlank(scrolled, 1, c)) << "the top line is gone";

  const std::uint8_t* wide = s.shown[3].data();
  EXPECT_TRUE(rowShows(wide, 1, 1, "Score 10000 " + std::string(21, ' ') + " 3 ", 7));
  EXPECT_TRUE(rowShows(wide, 2, 1, "Lives", 7));
}

TEST(Frame, EnemiesAreDrawnBeforeTheyArePulledIntoRange) {
  Session s;
  s.fromQuietStart([] {
    game.enemyY[0] = 3;
    game.enemyY[1] = 180;
    game.enemyY[2] = 194;  // below 189: the put is refused and play goes on
    playFrame();
    EXPECT_EQ(game.enemyY[0], 10);
    EXPECT_EQ(game.enemyY[1], 165);
    EXPECT_EQ(game.enemyY[2], 165);
  });
  const std::uint8_t* page = s.shown.back().data();
  ASSERT_NE(EnemyImage.at(1, 6), 0);
  EXPECT_EQ(pixel(page, 249 + 1, 3 + 6), EnemyImage.at(1, 6));
  EXPECT_EQ(pixel(page, 199 + 1, 180 + 6), EnemyImage.at(1, 6));
  for (int x = 149; x < 149 + 18; ++x) EXPECT_EQ(pixel(page, x, 199), 0);
}

TEST(Frame, EnemiesLeavingAtTheLeftComeBackAtTheRight) {
  Session s;
  s.fromQuietStart([] {
    game.enemyX[0] = 5;  // 4 after the move: stays
    game.enemyX[1] = 4;  // 3: sent back
    playFrame();
    EXPECT_EQ(game.enemyX[0], 4);
    EXPECT_EQ(game.enemyX[1], 300);
    EXPECT_GE(game.enemyY[1], 0);
    EXPECT_LE(game.enemyY[1], 189);
  });
}

// --- Keys and actions ------------------------------------------------------------------------

TEST(Keys, WhatEachKeyTextDoes) {
  struct Case {
    KeyPress key;
    float jetY;
    float shots;
    Ending ending;
  };
  const Case cases[] = {
      {KeyPress::text('8'), 97, 0, Ending::kNone},
      {KeyPress::text('5'), 103, 0, Ending::kNone},
      {KeyPress::text('\r'), 100, 1, Ending::kNone},
      {KeyPress::text('q'), 100, 0, Ending::kQuit},
      {KeyPress::extended(113), 100, 0, Ending::kQuit},  // Alt+F10: character 0, then "q"
      {KeyPress::extended('8'), 97, 0, Ending::kNone},   // only the last character counts
      {KeyPress::text('Q'), 100, 0, Ending::kNone},
      {KeyPress::text(3), 100, 0, Ending::kNone},       // Ctrl+C does not stop the game
      {KeyPress::extended(13), 100, 0, Ending::kNone},  // Enter must be the whole key text
      {KeyPress::text(' '), 100, 0, Ending::kNone},
  };
  for (const Case& c : cases) {
    Session s;
    s.platform.pressAtPoll(1, c.key);
    s.fromQuietStart([] { playFrame(); });
    EXPECT_EQ(s.status, 0);
    EXPECT_EQ(gameEnding, c.ending) << "key " << int(c.key.chars[0]) << "," << int(c.key.chars[1]);
    EXPECT_EQ(game.jetY, c.jetY) << "key " << int(c.key.chars[0]) << "," << int(c.key.chars[1]);
    EXPECT_EQ(game.shots, c.shots) << "key " << int(c.key.chars[0]);
    // Quitting draws nothing more: the frame's page is never shown.
    EXPECT_EQ(s.shown.size(), c.ending == Ending::kQuit ? 1u : 2u);
  }
}

TEST(Keys, TheJetIsHeldOnTheScreen) {
  struct Case {
    float from;
    void (*move)();
    float want;
  };
  const Case cases[] = {
      {0, moveUp, 0},       {2, moveUp, 0},       {3, moveUp, 0},       {4, moveUp, 1},
      {189, moveDown, 189}, {187, moveDown, 189}, {186, moveDown, 189}, {100, moveDown, 103},
  };
  for (const Case& c : cases) {
    game.jetY = c.from;
    c.move();
    EXPECT_EQ(game.jetY, c.want) << c.from;
  }
  // Thirty-five presses of "8" from the start leave the jet at the top, drawn whole.
  Session s;
  for (int poll = 1; poll <= 35; ++poll) s.platform.pressAtPoll(poll, KeyPress::text('8'));
  s.fromQuietStart([] {
    for (int i = 0; i < 36; ++i) playFrame();
  });
  EXPECT_EQ(game.jetY, 0);
  EXPECT_EQ(pixel(s.shown.back().data(), 10, 0), JetImage.at(0, 0));
  EXPECT_EQ(pixel(s.shown.back().data(), 11, 1), JetImage.at(1, 1));
}

TEST(Fire, TheShotsLineRunsFromTheNoseToTheEdge) {
  Session s;
  s.platform.pressAtPoll(1, KeyPress::text('\r'));
  s.fromQuietStart([] { playFrame(); });
  ASSERT_EQ(s.shown.size(), 2u) << "no enemy hit: no explosion pages";
  const std::uint8_t* page = s.shown.back().data();
  for (int x = 27; x < kScreenWidth; ++x) ASSERT_EQ(pixel(page, x, 108), 4) << x;
  EXPECT_EQ(pixel(page, 26, 108), JetImage.at(16, 8));
  EXPECT_EQ(pixel(page, 27, 107), 0);
  EXPECT_EQ(game.shots, 1);
  EXPECT_EQ(game.hits, 0);
  EXPECT_EQ(game.scoreUnits, 0);
}

TEST(Fire, TheHitWindowIsStrict) {
  struct Case {
    float enemyY;
    bool hit;
  };
  const Case cases[] = {{90, false}, {91, true}, {100, true}, {109, true}, {110, false}};
  for (const Case& c : cases) {
    Session s;
    s.fromQuietStart([&] {
      game.jetY = 100;
      game.enemyY[1] = c.enemyY;
      fire();
    });
    EXPECT_EQ(game.hits, c.hit ? 1 : 0) << c.enemyY;
    EXPECT_EQ(game.enemyX[1], c.hit ? 300 : 200) << c.enemyY;
    EXPECT_EQ(game.shots, 1);
  }
}

TEST(Fire, AHitShowsTwoExplosionStepsAndSendsTheEnemyBack) {
  Session s;
  std::int64_t stepTimes[2] = {0, 0};
  s.platform.pressAtPoll(2, KeyPress::text('\r'));
  s.platform.onPresent([&](const Page& page) {
    if (s.shown.size() == 2 || s.shown.size() == 3)
      stepTimes[s.shown.size() - 2] = s.platform.now();
    s.shown.push_back(page);
  });
  s.fromQuietStart([] {
    playFrame();           // away from the title left under the first frame
    game.enemyX[1] = 121;  // 120 after the move, in the shot's path
    game.enemyY[1] = 98;
    playFrame();
    EXPECT_EQ(game.hits, 1);
    EXPECT_EQ(game.scoreUnits, 1);
    EXPECT_EQ(game.shots, 1);
    EXPECT_EQ(game.enemyX[1], 300);
    EXPECT_GE(game.enemyY[1], 0);
    EXPECT_LE(game.enemyY[1], 189);
  });
  ASSERT_EQ(s.shown.size(), 5u) << "title, a frame, two explosion steps, the frame";
  const std::uint8_t* lit = s.shown[2].data();
  const std::uint8_t* gone = s.shown[3].data();
  // The explosion merges with the enemy under it, then the second put takes it away.
  EXPECT_EQ(pixel(lit, 120 + 9, 98 + 4), ExplosionImage.at(9, 4) ^ EnemyImage.at(9, 4));
  EXPECT_EQ(pixel(gone, 120 + 9, 98 + 4), EnemyImage.at(9, 4));
  ASSERT_NE(ExplosionImage.at(8, 10), 0);
  EXPECT_EQ(pixel(lit, 120 + 8, 108), 4 ^ ExplosionImage.at(8, 10)) << "over the shot's line";
  EXPECT_EQ(pixel(gone, 120 + 8, 108), 4);
  EXPECT_EQ(s.shown[4], s.shown[3]) << "the frame shows the page as before the explosion";
  EXPECT_GE(stepTimes[1] - stepTimes[0], kRestNanoseconds - kRestTickNanoseconds);
}

TEST(Fire, TheNewHeightIsFloorOfRTimes190WorkedOutExactly) {
  Session s;
  s.fromQuietStart([] {
    clearPage();
    // Bring the generator to the state 0x851B76, whose next value r = 1942625 / 2^24 makes
    // r x 190 = 21.9999999: in single precision the product would round up to 22.
    while ((randomState() & 0xFF) != 0x76) randomUnit();
    const std::uint64_t bits = (0x4000ull << 48) | ((0x851Bull ^ 0x4000ull) << 32);
    seedRandom(std::bit_cast<double>(bits));
    ASSERT_EQ(randomState(), 0x851B76u);
    game.jetY = 100;
    game.enemyY[0] = 100;
    fire();
    EXPECT_EQ(game.enemyY[0], 21);
  });
}

TEST(Fire, OneShotCanHitSeveralEnemies) {
  Session s;
  s.fromQuietStart([] {
    clearPage();
    game.jetY = 100;
    game.enemyY[0] = 95;
    game.enemyY[2] = 109;
    game.enemyX[2] = 5;  // behind the shot's start: hit as well
    fire();
  });
  EXPECT_EQ(s.shown.size(), 1u + 4u) << "two explosion steps for each of the two enemies";
  EXPECT_EQ(game.hits, 2);
  EXPECT_EQ(game.scoreUnits, 2);
  EXPECT_EQ(game.shots, 1);
  EXPECT_EQ(game.enemyX[0], 300);
  EXPECT_EQ(game.enemyX[1], 200);
  EXPECT_EQ(game.enemyX[2], 300);
  // Enemy 1 explodes first.
  EXPECT_EQ(pixel(s.shown[1].data(), 250 + 9, 95 + 4), ExplosionImage.at(9, 4));
  EXPECT_EQ(pixel(s.shown[1].data(), 5 + 9, 109 + 4), 0);
  EXPECT_EQ(pixel(s.shown[3].data(), 5 + 9, 109 + 4), ExplosionImage.at(9, 4));
}

// --- Rules of the frame ----------------------------------------------------------------------

TEST(Rules, ACollisionCostsALifeAndFiftyPoints) {
  Session s;
  s.fromQuietStart([] {
    game.jetY = 50;
    game.enemyX[2] = 21;
    game.enemyY[2] = 55;
    playFrame();
    EXPECT_EQ(game.lives, 2);
    EXPECT_EQ(game.scoreUnits, -10);
    EXPECT_EQ(game.jetY, 100);
    EXPECT_EQ(game.enemyX[2], 20) << "the enemy flies on";
    playFrame();  // at 19 it has passed: no second collision
    EXPECT_EQ(game.lives, 2);
  });
  EXPECT_TRUE(rowShows(s.shown.back().data(), 1, 1, "Score-50 ", 7));
}

TEST(Rules, CollisionsNeedTheColumnAndTheWindow) {
  struct Case {
    const char* name;
    float x, speed, enemyY;
    bool collides;
  };
  const Case cases[] = {
      {"reaches 20 at -1", 21, -1, 100, true},
      {"passes 20 at -3 (21 to 18)", 21, -3, 100, true},
      {"reaches 20 at -4", 24, -4, 100, true},
      {"passes 20 at -4 (22 to 18)", 22, -4, 100, true},
      {"already at 20 before the move", 20, -1, 100, false},
      {"still right of the column", 23, -2, 100, false},
      {"window edge above", 21, -1, 90, false},
      {"window edge below", 21, -1, 110, false},
      {"inside the window", 21, -1, 109, true},
  };
  for (const Case& c : cases) {
    Session s;
    s.fromQuietStart([&] {
      game.scoreUnits = c.speed == -1 ? 0 : c.speed == -2 ? 11 : c.speed == -3 ? 31 : 51;
      for (float& v : game.enemySpeed) v = c.speed;
      game.enemyX[0] = c.x;
      game.enemyY[0] = c.enemyY;
      playFrame();
    });
    EXPECT_EQ(game.lives, c.collides ? 2 : 3) << c.name;
  }
}

TEST(Rules, SpeedFollowsTheScore) {
  struct Case {
    float score;
    float speedBefore;
    float want;
  };
  const Case cases[] = {
      {10, -1, -1},  {11, -1, -2}, {30, -1, -2}, {31, -1, -3},
      {50, -1, -3},  {51, -1, -4}, {5, -3, -3},  // fallen back: the last speed stays
      {-20, -4, -4},
  };
  for (const Case& c : cases) {
    Session s;
    s.fromQuietStart([&] {
      for (float& v : game.enemySpeed) v = c.speedBefore;
      game.scoreUnits = c.score;
      playFrame();
      for (float v : game.enemySpeed) EXPECT_EQ(v, c.want) << c.score;
      // This frame's move used the speed from before the test.
      EXPECT_EQ(game.enemyX[0], 250 + c.speedBefore) << c.score;
    });
  }
}

// --- Endings ---------------------------------------------------------------------------------

TEST(Endings, TwoCollisionsFromTheLastLifeEndInTheLossScreen) {
  Session s;
  s.fromQuietStart([] {
    game.lives = 1;
    game.enemyX[0] = 21;
    game.enemyX[1] = 21;
    game.enemyY[0] = 100;
    game.enemyY[1] = 95;  // tested after the reset: the jet is back at 100, still in the window
    playFrame();
    EXPECT_EQ(game.lives, -1);
    playFrame();
  });
  EXPECT_EQ(s.status, 0);
  EXPECT_EQ(gameEnding, Ending::kLoss);
  EXPECT_EQ(frameNumber, 2);
}

TEST(Endings, TheLossScreen) {
  Session s;
  s.fromQuietStart([] {
    game.lives = 0;
    playFrame();
  });
  EXPECT_EQ(gameEnding, Ending::kLoss);
  ASSERT_EQ(s.shown.size(), 1u + 200u) << "the title, then 200 passes";
  const std::uint8_t* pass = s.shown.back().data();
  EXPECT_TRUE(rowShows(pass, 10, 10, "You lost", 4));
  EXPECT_TRUE(rowShows(pass, 11, 10, "Press any key to end", 7));
  EXPECT_TRUE(rowShows(pass, 20, 1, "Corvane", 7));
  EXPECT_TRUE(rowShows(pass, 20, 20, "Tellimark", 7));
  EXPECT_TRUE(s.platform.displayRestored());
}

TEST(Endings, AKeyWaitingWhenTheLossScreenStartsEndsItUnseen) {
  Session s;
  s.platform.pressAtPoll(1, KeyPress::text('x'));
  s.platform.pressAtPoll(1, KeyPress::text('y'));
  s.fromQuietStart([] {
    game.lives = 0;
    playFrame();  // reads "x"; "y" waits for the loss screen's first poll
  });
  EXPECT_EQ(gameEnding, Ending::kLoss);
  EXPECT_EQ(s.shown.size(), 1u) << "\"You lost\" is never shown";
}

TEST(Endings, TheWinScreenAfterExactly5000Frames) {
  Session s;
  s.keepFrom = 1 + 4999;
  int winFrame = 0;
  s.run([&] {
    startUp();
    game.lives = 1e6f;  // no loss, whatever the enemies do
    for (;;) {
      winFrame = frameNumber + 1;
      playFrame();
    }
  });
  EXPECT_EQ(gameEnding, Ending::kWin);
  EXPECT_EQ(winFrame, 5000);
  EXPECT_EQ(game.timeLeft, 0);
  // The title, 4999 frames shown (the last frame goes straight to the win screen), 220 passes.
  ASSERT_EQ(s.platform.presents(), 1 + 4999 + 220);
  ASSERT_EQ(s.shown.size(), 220u);
  for (std::size_t pass = 0; pass < 220; ++pass) {
    const std::uint8_t* page = s.shown[pass].data();
    EXPECT_TRUE(rowShows(page, 20, pass < 20 ? 25 : 20, "Tellimark", 7)) << "pass " << pass + 1;
    EXPECT_TRUE(rowShows(page, 20, 1, "Corvane", 7));
  }
}

TEST(Endings, TheWinMessageStandsTwentyPassesWhateverKeysWait) {
  Session s;
  s.run([&] {
    startUp();
    // Arrives during the first pass, after the frame's own poll.
    s.platform.pressAt(s.platform.now() + 1'000'000, KeyPress::text('a'));
    game.timeLeft = 1;
    game.scoreUnits = 50;
    playFrame();
  });
  EXPECT_EQ(gameEnding, Ending::kWin);
  ASSERT_EQ(s.shown.size(), 1u + 20u) << "the key ends the 21st pass before its copy";
  EXPECT_TRUE(rowShows(s.shown.back().data(), 10, 10, "With a score of 250 , You Win!", 4));
  EXPECT_TRUE(rowShows(s.shown.back().data(), 11, 10, "Press any key to end", 7));
}

TEST(Endings, TheWinLineWritesTheScoreAsNumberText) {
  struct Case {
    float units;
    std::string line;
  };
  const Case cases[] = {
      {50, "With a score of 250 , You Win!"},
      {-10, "With a score of-50 , You Win!"},
      {0, "With a score of 0 , You Win!"},
  };
  for (const Case& c : cases) {
    Session s;
    s.fromQuietStart([&] {
      game.timeLeft = 1;
      game.scoreUnits = c.units;
      playFrame();
    });
    ASSERT_GE(s.shown.size(), 2u);
    EXPECT_TRUE(rowShows(s.shown[1].data(), 10, 10, c.line, 4)) << c.line;
  }
}

TEST(Endings, TheLossTestComesBeforeTheWinTest) {
  Session s;
  s.fromQuietStart([] {
    game.timeLeft = 1;
    game.lives = 0;
    playFrame();
  });
  EXPECT_EQ(gameEnding, Ending::kLoss);
}

}  // namespace
}  // namespace skyvolta
