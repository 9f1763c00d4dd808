#pragma once

// Whole games on the headless machine from fixed key schedules, shared by the tests and the
// benchmarks. Each one ends the same way on every run, given its time of day.

#include "frontends/headless/headless_platform.h"

namespace skyvolta::testing {

inline constexpr KeyPress kEnter = KeyPress::text('\r');
inline constexpr KeyPress kSpace = KeyPress::text(' ');
inline constexpr KeyPress kUp = KeyPress::text('8');
inline constexpr KeyPress kDown = KeyPress::text('5');
inline constexpr KeyPress kQuit = KeyPress::text('q');

// 10:00 in the morning: the time of day every scripted game starts at.
inline constexpr double kScriptClock = 36'000.0;

// Until poll `lastPoll`: a shot every 16 polls, and between shots one step of a sweep that takes
// the jet 25 steps up from the start, then 50 down, 50 up and so on.
inline void scheduleShotsAndSweeps(HeadlessPlatform& platform, int lastPoll) {
  constexpr int kShotEvery = 16;
  constexpr int kSweep = 50;
  int steps = 0;
  for (int poll = 1; poll <= lastPoll; ++poll) {
    if (poll % kShotEvery == 1) {
      platform.pressAtPoll(poll, kEnter);
    } else if (poll % kShotEvery == kShotEvery / 2 + 1) {
      const bool up = (steps + kSweep / 2) / kSweep % 2 == 0;
      platform.pressAtPoll(poll, up ? kUp : kDown);
      ++steps;
    }
  }
}

// Plays all 5000 frames to a win, hitting about thirty enemies and losing no life on the way;
// a space leaves the title and another ends the win screen at its first poll.
inline void scheduleWinningGame(HeadlessPlatform& platform) {
  platform.pressDuringKeyWait(kSpace);
  scheduleShotsAndSweeps(platform, 5000);
  platform.pressAtPoll(5001, kSpace);
}

// No key at all: the title runs out, the enemies take the three lives and the loss screen runs
// its whole course.
inline void scheduleLosingGame(HeadlessPlatform&) {}

// Shots and sweeps for 600 frames, then the quit key.
inline void scheduleQuitGame(HeadlessPlatform& platform) {
  platform.pressDuringKeyWait(kEnter);
  scheduleShotsAndSweeps(platform, 599);
  platform.pressAtPoll(600, kQuit);
}

}  // namespace skyvolta::testing
