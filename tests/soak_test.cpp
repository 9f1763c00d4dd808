// A soak: a thousand scripted games back to back in one process, each from a fresh machine with
// its own clock and keys. Every game must end in one of its three ways with status 0, and memory
// must stay steady: the peak resident size after game 10 and after the last game are printed,
// and may differ by little.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <random>

#include "frontends/headless/headless_platform.h"
#include "game/game.h"

namespace skyvolta {
namespace {

// Under AddressSanitizer freed memory is held back in quarantine, so the resident size says
// nothing about leaks there (the sanitizer reports those itself), and games run ten times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

constexpr int kGames = kSanitized ? 60 : 1000;
constexpr int kSettledGame = 10;

long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;  // KiB on Linux
}

// The keys of game `n`: a few dozen presses of every kind at any poll, and in most games a quit
// somewhere, so that all three endings come up.
void scheduleKeys(HeadlessPlatform& platform, int n) {
  constexpr KeyPress kKeys[] = {KeyPress::text('8'), KeyPress::text('5'), KeyPress::text('\r'),
                                KeyPress::text('x'), KeyPress::noText(),  KeyPress::extended(59)};
  std::mt19937 random(static_cast<unsigned>(n));
  std::uniform_int_distribution<int> poll(1, 5300), key(0, std::size(kKeys) - 1);
  if (n % 5 == 0) platform.pressDuringKeyWait(KeyPress::text(' '));
  const int presses = std::uniform_int_distribution<int>(0, 60)(random);
  for (int i = 0; i < presses; ++i) platform.pressAtPoll(poll(random), kKeys[key(random)]);
  if (n % 3 != 0) {
    const int quitPoll = std::uniform_int_distribution<int>(1, 3000)(random);
    platform.pressAtPoll(quitPoll, n % 2 ? KeyPress::text('q') : KeyPress::extended(113));
  }
}

TEST(Soak, AThousandGamesEndNormallyInSteadyMemory) {
  int endings[4] = {};
  long settled = 0;
  for (int n = 1; n <= kGames; ++n) {
    HeadlessPlatform platform(static_cast<double>((n * 7919) % 8'640'000) / 100.0);
    scheduleKeys(platform, n);
    const int status = runProgram(platform, runGame);
    ASSERT_EQ(status, 0) << "game " << n;
    ASSERT_NE(gameEnding, Ending::kNone) << "game " << n;
    ASSERT_TRUE(platform.displayRestored()) << "game " << n;
    ++endings[static_cast<int>(gameEnding)];
    if (n == kSettledGame) settled = peakResidentKiB();
  }
  const long last = peakResidentKiB();
  std::printf("peak resident size: %ld KiB after game %d, %ld KiB after game %d\n", settled,
              kSettledGame, last, kGames);
  std::printf("endings: %d quit, %d loss, %d win\n", endings[static_cast<int>(Ending::kQuit)],
              endings[static_cast<int>(Ending::kLoss)], endings[static_cast<int>(Ending::kWin)]);
  EXPECT_GT(endings[static_cast<int>(Ending::kQuit)], 0);
  EXPECT_GT(endings[static_cast<int>(Ending::kLoss)], 0);
  EXPECT_GT(endings[static_cast<int>(Ending::kWin)], 0);
  if (!kSanitized) {
    EXPECT_LT(last - settled, 1024) << "KiB grown";
  }
}

}  // namespace
}  // namespace skyvolta
