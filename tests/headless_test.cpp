/*
 * Schedules key presses on a HeadlessPlatform, moves it on by polls and waits, and checks when
 * each press comes out of nextKeyPress. A press is tied to a poll number, to a moment in
 * nanoseconds, or to a wait for a key. pumpInput counts the polls, while waitUntil moves the
 * clock. Each test builds platforms of its own, so both start afresh.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontends/headless/headless_platform.h"

namespace skyvolta {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr Platform::Wake kOrKey = Platform::Wake::kAtDeadlineOrKeyPress;

// Every key that has arrived by now, as one character each ('-' for a press with no text).
std::string takeAll(HeadlessPlatform& platform) {
  // An extended key's text is a zero character followed by its code, so the last character is the
  // one that tells such keys apart. The empty check comes first because back() needs at least one
  // character.
  std::string keys;
  KeyPress press;
  while (platform.nextKeyPress(press)) keys += press.empty() ? '-' : press.view().back();
  return keys;
}

TEST(Headless, PollKeysArriveAtTheirPollWhateverTheOrderOfScheduling) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, char>> schedule;  // poll, key
    // Entry 0 belongs to poll 1, and an empty string demands that the poll brings nothing, so a
    // key that comes too early fails as well as one that comes late.
    std::vector<std::string> wantPerPoll;        // keys taken after polls 1, 2, 3 ...
  };
  const Case cases[] = {
      {"in order", {{1, 'a'}, {2, 'b'}, {3, 'c'}}, {"a", "b", "c"}},
      {"backwards", {{3, 'c'}, {2, 'b'}, {1, 'a'}}, {"a", "b", "c"}},
      {"same poll keeps scheduling order", {{2, 'x'}, {1, 'a'}, {2, 'y'}}, {"a", "xy", ""}},
      {"gaps", {{5, 'e'}, {2, 'b'}}, {"", "b", "", "", "e", ""}},
  };
  for (const Case& c : cases) {
    HeadlessPlatform platform;
    for (const auto& [poll, key] : c.schedule) platform.pressAtPoll(poll, KeyPress::text(key));
    for (std::size_t poll = 0; poll < c.wantPerPoll.size(); ++poll) {
      platform.pumpInput();
      EXPECT_EQ(takeAll(platform), c.wantPerPoll[poll]) << c.name << ", poll " << poll + 1;
    }
  }
}

TEST(Headless, KeysScheduledDuringTheRunStillArrive) {
  HeadlessPlatform platform;
  platform.pressAtPoll(1, KeyPress::text('a'));
  platform.pumpInput();
  EXPECT_EQ(takeAll(platform), "a");
  // Once nothing is left to come, new keys for a past poll, this moment and later ones.
  platform.pressAtPoll(1, KeyPress::text('p'));
  // The clock has not moved yet, so moment 0 is now; both presses must come out without another
  // pumpInput.
  platform.pressAt(0, KeyPress::noText());
  EXPECT_EQ(takeAll(platform), "p-");
  platform.pressAt(2 * kSecond, KeyPress::text('t'));
  // One poll has gone by so far, so the two pumpInput calls at the end are polls 2 and 3.
  platform.pressAtPoll(3, KeyPress::text('c'));
  platform.waitUntil(5 * kSecond, kOrKey);
  EXPECT_EQ(platform.now(), 2 * kSecond) << "the wait for a key ends when the key arrives";
  EXPECT_EQ(takeAll(platform), "t");
  platform.waitUntil(5 * kSecond, kOrKey);
  EXPECT_EQ(platform.now(), 5 * kSecond) << "a poll key does not end a wait";
  platform.pumpInput();
  EXPECT_EQ(takeAll(platform), "");
  platform.pumpInput();
  EXPECT_EQ(takeAll(platform), "c");
}

TEST(Headless, AKeyWaitPressArrivesOneMillisecondIntoTheWait) {
  HeadlessPlatform platform;
  platform.pressAt(3 * kSecond, KeyPress::text('t'));
  platform.pressDuringKeyWait(KeyPress::text('w'));
  platform.waitUntil(kSecond, kOrKey);
  EXPECT_EQ(takeAll(platform), "") << "no wait for a key has begun yet";
  // From here the press is due at 1 s + 1 ms, ahead of the one set for 3 s, which is left for the
  // wait after.
  platform.keyWaitBegins();
  platform.waitUntil(10 * kSecond, kOrKey);
  EXPECT_EQ(platform.now(), kSecond + 1'000'000);
  EXPECT_EQ(takeAll(platform), "w");
  platform.waitUntil(10 * kSecond, kOrKey);
  EXPECT_EQ(platform.now(), 3 * kSecond);
  EXPECT_EQ(takeAll(platform), "t");
}

TEST(Headless, AWaitForTheDeadlineAloneRunsPastKeysThatArriveOnTheWay) {
  HeadlessPlatform platform;
  platform.pressAt(2 * kSecond, KeyPress::text('t'));
  platform.pressAt(3 * kSecond, KeyPress::text('u'));
  platform.waitUntil(5 * kSecond, Platform::Wake::kAtDeadline);
  EXPECT_EQ(platform.now(), 5 * kSecond);
  EXPECT_EQ(takeAll(platform), "tu") << "both arrived on the way, in order";
  platform.waitUntil(4 * kSecond, Platform::Wake::kAtDeadline);
  EXPECT_EQ(platform.now(), 5 * kSecond) << "a deadline already past returns at once";
}

TEST(Headless, TheTimeOfDayIsTakenToTheNanosecond) {
  // 38778.38 is just below itself in binary; the hundredths must still be .38.
  EXPECT_EQ(HeadlessPlatform(38'778.38).timeOfDay(), 38'778'380'000'000);
  // The day runs from 0 up to but not including 86400 seconds.
  EXPECT_EQ(HeadlessPlatform(-1).timeOfDay(), 0) << "outside the day is midnight";
  EXPECT_EQ(HeadlessPlatform(86'400).timeOfDay(), 0);
}

}  // namespace
}  // namespace skyvolta
