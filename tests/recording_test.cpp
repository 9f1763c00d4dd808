// Recording a game as it is played and watching it again. A player is the headless machine with
// presses at moments of the clock, as a live keyboard gives them; the record, replayed by poll
// as the replay tool does, must show the same pages and end the same way. Watching plays a
// script on the real pace of the machine under it.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/key_script.h"
#include "frontends/common/recording_platform.h"
#include "frontends/common/watching_platform.h"
#include "frontends/headless/headless_platform.h"
#include "game/game.h"
#include "tests/support/scripted_games.h"

namespace skyvolta {
namespace {

using Page = HeadlessPlatform::Page;
using testing::kEnter;
using testing::kQuit;
using testing::kSpace;
using testing::kUp;

constexpr std::int64_t kMs = 1'000'000;
constexpr std::int64_t kSecond = 1'000 * kMs;
constexpr KeyPress kShift = KeyPress::noText();
constexpr KeyPress kEsc = KeyPress::text(27);

// Hashes the page's bytes in place, through a view that copies nothing. std::hash promises equal
// results for equal input only within one run of the program, so fingerprints may be compared
// between two plays in one test but not stored as expected values.
std::uint64_t fingerprint(const Page& page) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(page.data()), page.size()));
}

// What a run showed and how it ended.
struct Played {
  // One fingerprint for each page the machine showed, in the order shown, so a page that is
  // missing, doubled or out of place makes two runs differ.
  std::vector<std::uint64_t> pages;
  int polls = 0;
  int status = -1;
  std::string end;
  int frame = 0;

  // Compares every field. Two runs that show the same pages but poll a different number of times,
  // or end in another frame, are not equal.
  bool operator==(const Played&) const = default;
};

// Runs the game on `platform` (which may be a decorator over `machine`), keeping every page the
// machine shows; `onPage` is called after each.
Played play(Platform& platform, HeadlessPlatform& machine,
            const std::function<void(HeadlessPlatform&)>& onPage = {}) {
  Played played;
  // The pages are taken from the machine under the decorators, so what is compared is what reached
  // the screen. The fingerprint is kept before onPage runs, which may then press keys at that very
  // moment.
  machine.onPresent([&](const Page& page) {
    played.pages.push_back(fingerprint(page));
    if (onPage) onPage(machine);
  });
  played.status = runProgram(platform, runGame);
  played.polls = machine.polls();
  // The ending and the frame number are globals of the game, so they are copied here before
  // another run can overwrite them.
  played.end = endingName(gameEnding);
  played.frame = frameNumber;
  return played;
}

// The script replayed as the replay tool does it.
Played replay(const std::string& script) {
  const KeyScript keys = parseKeyScript(script);
  // EXPECT and not ASSERT, because a fatal check returns without a value and this function must
  // return one.
  EXPECT_EQ(keys.error, "") << script.substr(0, 400);
  HeadlessPlatform machine;
  // The script's clock counts hundredths of a second: CLOCK 45296.25 is 4,529,625 of them, each
  // ten million nanoseconds. A script without a CLOCK line starts at midnight.
  machine.setTimeOfDay(keys.clock.value_or(0) * (kNanosecondsPerSecond / 100));
  for (const ScriptedKey& key : keys.keys) {
    // Poll 0 stands for the title's wait, which comes before the first poll, so such a key is
    // pressed during that wait.
    if (key.poll == 0) {
      machine.pressDuringKeyWait(key.press);
    } else {
      machine.pressAtPoll(static_cast<int>(key.poll), key.press);
    }
  }
  return play(machine, machine);
}

// Whether this page is an explosion's: shown in play between two polls, after the frame's own.
struct ExplosionSpotter {
  int lastPoll = -1;
  bool operator()(const HeadlessPlatform& machine) {
    // A second page at an unchanged poll count marks the explosion. The count must be above 0,
    // which leaves out pages shown before the first poll, and the ending must still be none, which
    // leaves out the end screens. Since lastPoll is compared before it is updated, this has to be
    // called for each page in turn.
    const bool again = machine.polls() == lastPoll && machine.polls() > 0;
    lastPoll = machine.polls();
    return again && gameEnding == Ending::kNone;
  }
};

// One way of playing. The clock is in seconds since midnight and seeds the enemies, so poll
// numbers in a case belong to its clock.
struct LiveGame {
  const char* name;
  double clock;
  // Schedules the player's presses before the run.
  std::function<void(HeadlessPlatform&)> before;
  // Called at every page shown, to press keys at that moment.
  std::function<void(HeadlessPlatform&)> onPage;
  // The record wanted; "" when only the replay is checked.
  std::string want;
};

std::vector<LiveGame> liveGames() {
  const auto none = [](HeadlessPlatform&) {};
  return {
      {"a key before the title's wait is the wait's, Shift then is not written",
       9,
       [](HeadlessPlatform& m) {
         m.pressAt(0, KeyPress::text('a'));
         m.pressAt(0, kShift);
         m.pressAtPoll(3, kQuit);
       },
       {},
       "CLOCK 9.00\n0 a\n3 q\n"},
      {"Shift during the title's wait is written, in play it is not",
       9,
       [](HeadlessPlatform& m) {
         // Two seconds in, the title is still waiting for its key. A key without text ends that
         // wait, so the replay needs it as "0 shift"; the same key at poll 2 leaves nothing to
         // read and no line.
         m.pressAt(2 * kSecond, kShift);
         m.pressAtPoll(2, kShift);
         m.pressAtPoll(4, kQuit);
       },
       {},
       "CLOCK 9.00\n0 shift\n4 q\n"},
      {"keys taken in at a poll are that poll's, in their order",
       45'296.25,
       [](HeadlessPlatform& m) {
         m.pressAt(kSecond, kEnter);
         m.pressAtPoll(2, kUp);
         m.pressAtPoll(2, KeyPress::extended(113));
         // In a key script '#' begins a comment, so this key is written by its character code, as
         // chr:35.
         m.pressAtPoll(2, KeyPress::text('#'));
       },
       {},
       "CLOCK 45296.25\n0 enter\n2 8\n2 alt+f10\n2 chr:35\n"},
      {"several keys during one frame's wait are the next poll's", 9,
       [](HeadlessPlatform& m) { m.pressDuringKeyWait(kSpace); },
       [](HeadlessPlatform& m) {
         // This is the page of frame 5, shown after poll 5. Keys pressed now arrive while the
         // frame waits, so poll 6 is the first that can take them in, and the three are written
         // under 6 in the order pressed.
         if (m.polls() == 5 && frameNumber == 5) {
           for (const char c : {'x', '8', 'q'}) m.pressAt(m.now(), KeyPress::text(c));
         }
       },
       "CLOCK 9.00\n0 space\n6 x\n6 8\n6 q\n"},
      {"a key during the loss screen's passes is read by the next pass", 9, none,
       [](HeadlessPlatform& m) {
         if (m.polls() == 1165) m.pressAt(m.now(), KeyPress::text('k'));
       },
       "CLOCK 9.00\n1166 k\n"},
      {"keys during the win screen's first passes wait for the 21st", 3, none,
       [done = false](HeadlessPlatform& m) mutable {
         // The win screen shows several pages before it polls again, so this condition can hold
         // for more than one page. The flag lets the keys be pressed at the first of them alone.
         // The record puts 'w' at poll 5001 and leaves Shift out.
         if (frameNumber == 5000 && m.polls() == 5000 && !done) {
           m.pressAt(m.now(), KeyPress::text('w'));
           m.pressAt(m.now(), kShift);
           done = true;
         }
       },
       "CLOCK 3.00\n5001 w\n"},
      {"a stream of keys through the title, play, pauses and the end screen",
       9,
       [](HeadlessPlatform& m) {
         const KeyPress cycle[] = {kEnter, kUp, kUp, kShift, KeyPress::text('5'), kEnter, kSpace};
         // Keys 7 ms apart, from 3 ms to about 84 seconds, so that two or three fall in a 16.7 ms
         // frame and their times drift against the polls.
         for (int i = 0; i < 12'000; ++i) m.pressAt(i * 7 * kMs + 3 * kMs, cycle[i % 7]);
       },
       {},
       ""},
      {"a crowd of keys at one moment overflows the queue alike", 9,
       [](HeadlessPlatform& m) {
         m.pressDuringKeyWait(kEnter);
         m.pressAtPoll(400, kQuit);
       },
       [](HeadlessPlatform& m) {
         if (m.presents() == 30) {
           // The queue holds 256 keys, so 300 at one moment overflow it. Every third is a '5',
           // which makes the order matter: if recording and replay dropped different keys, their
           // pages could differ.
           for (int i = 0; i < 300; ++i) m.pressAt(m.now(), i % 3 ? kUp : KeyPress::text('5'));
         }
       },
       ""},
  };
}

TEST(Recording, TheRecordReplayedShowsTheSamePagesAndEndsAlike) {
  for (const LiveGame& live : liveGames()) {
    SCOPED_TRACE(live.name);
    HeadlessPlatform player(live.clock);
    if (live.before) live.before(player);
    std::string record;
    // The sink adds nothing of its own: the text handed over already carries its line breaks.
    RecordingPlatform recorder(player, [&](std::string_view line) { record += line; });
    const Played seen = play(recorder, player, live.onPage);
    ASSERT_TRUE(record.starts_with("CLOCK ")) << record.substr(0, 80);
    if (!live.want.empty()) {
      EXPECT_EQ(record, live.want);
    }
    const Played again = replay(record);
    // Compared apart from the rest, so that a failure shows the two page counts, which the
    // comparison below does not print.
    EXPECT_EQ(again.pages.size(), seen.pages.size());
    EXPECT_TRUE(again == seen) << "ended " << again.end << " in frame " << again.frame << " after "
                               << again.polls << " polls; seen: " << seen.end << " in frame "
                               << seen.frame << " after " << seen.polls;
  }
}

TEST(Recording, AKeyInAnExplosionsPauseIsWrittenAtTheNextPoll) {
  HeadlessPlatform player(45'296.25);
  player.pressDuringKeyWait(kEnter);
  testing::scheduleShotsAndSweeps(player, 400);
  player.pressAtPoll(401, kQuit);
  std::string record;
  RecordingPlatform recorder(player, [&](std::string_view line) { record += line; });
  int pausedAt = 0;
  ExplosionSpotter spotted;
  const Played seen = play(recorder, player, [&](HeadlessPlatform& m) {
    // spotted(m) stands first so that it runs for each page. Behind the pausedAt test it would be
    // skipped once that was set, and its lastPoll would go stale.
    if (spotted(m) && pausedAt == 0) {
      pausedAt = m.polls();
      m.pressAt(m.now(), KeyPress::text('p'));
    }
  });
  ASSERT_GT(pausedAt, 0) << "no shot hit in 400 frames";
  // The line break in front keeps the match to a whole line: for poll 58, a search for "58 p"
  // alone would also find "158 p".
  EXPECT_NE(record.find("\n" + std::to_string(pausedAt + 1) + " p\n"), std::string::npos)
      << "pause in frame " << pausedAt << "\n"
      << record;
  EXPECT_TRUE(replay(record) == seen);
}

TEST(Recording, AnEndFromOutsideIsNotedAndTheClockIsReadOnce) {
  // A machine whose player closes the window at the 10th poll.
  struct Closing final : Platform {
    HeadlessPlatform& m;
    explicit Closing(HeadlessPlatform& machine) : m(machine) {}
    void present(const std::uint8_t* page) override { m.present(page); }
    bool nextKeyPress(KeyPress& press) override { return m.nextKeyPress(press); }
    std::int64_t now() override { return m.now(); }
    void waitUntil(std::int64_t deadline, Wake wake) override { m.waitUntil(deadline, wake); }
    // The time of day moves on with the machine's clock, so a second reading would differ from the
    // one written in the record.
    std::int64_t timeOfDay() override { return m.timeOfDay() + m.now(); }
    void restoreDisplay() override { m.restoreDisplay(); }
    void pumpInput() override {
      // Thrown before the call is passed on, so the machine's count stays at 10, the number the
      // note in the record gives.
      if (m.polls() == 10) throw ProgramEnd{0};
      m.pumpInput();
    }
    void keyWaitBegins() override { m.keyWaitBegins(); }
  };
  // The record cuts the time to hundredths and does not round it: 86399.999 becomes 86399.99,
  // where rounding would give 86400.00, which is no longer a time of day.
  HeadlessPlatform machine(86'399.999);
  machine.pressDuringKeyWait(kEnter);
  Closing closing(machine);
  std::string record;
  RecordingPlatform recorder(closing, [&](std::string_view line) { record += line; });
  EXPECT_EQ(runProgram(recorder, runGame), 0);
  EXPECT_EQ(record,
            "CLOCK 86399.99\n0 enter\n# stopped from outside the game after poll 10; a replay "
            "plays on from here\n");
  EXPECT_EQ(recorder.timeOfDay(), 8'639'999 * (kNanosecondsPerSecond / 100))
      << "the time written, whatever the clock says later";
}

// --- Watching ----------------------------------------------------------------------------------

// A recorded game: shots, sweeps and a few presses between polls, to its end.
std::string recordedGame(Played& seen) {
  HeadlessPlatform player(9);
  player.pressAt(2 * kSecond, kEnter);
  testing::scheduleShotsAndSweeps(player, 1500);
  // Presses set by the clock and not by poll, 97 times 17 ms or 1649 ms apart, so the recorder has
  // to work out which poll each belongs to.
  for (int poll = 1; poll < 1500; poll += 97) player.pressAt(poll * 17 * kMs, kEnter);
  std::string record;
  RecordingPlatform recorder(player, [&](std::string_view line) { record += line; });
  seen = play(recorder, player);
  return record;
}

TEST(Watching, AWatchedRecordShowsThePagesThatWereSeenAtTheGamesPace) {
  Played seen;
  const std::string record = recordedGame(seen);
  ASSERT_NE(seen.end, "quit");

  HeadlessPlatform screen;  // a front-end: its clock is the real one, as far as the game knows
  // The player's keys do nothing while watching.
  screen.pressDuringKeyWait(kQuit);
  // Quit at the odd polls 1, 7, 13 and so on, Enter at the even ones. A single quit that reached
  // the game would end it far too early and the comparison would fail.
  for (int poll = 1; poll < 400; poll += 3) screen.pressAtPoll(poll, poll % 2 ? kQuit : kEnter);
  WatchingPlatform watch(screen, parseKeyScript(record));
  std::int64_t firstFrameShownAt = -1;
  const Played watched = play(watch, screen, [&](HeadlessPlatform& m) {
    // The first page after poll 1 is the first one of play, so its time tells how long the title
    // stood.
    if (firstFrameShownAt < 0 && m.polls() == 1) firstFrameShownAt = m.now();
  });
  EXPECT_TRUE(watched == seen) << "watched: " << watched.end << " in frame " << watched.frame
                               << ", seen: " << seen.end << " in frame " << seen.frame;
  EXPECT_TRUE(screen.displayRestored());
  // The title is shown, then its wait runs a second before the script's key leaves it.
  EXPECT_GE(firstFrameShownAt, WatchingPlatform::kTitleSeen);
  EXPECT_LT(firstFrameShownAt, WatchingPlatform::kTitleSeen + 100 * kMs);
}

TEST(Watching, EscEndsTheWatchWithStatusZero) {
  struct Case {
    const char* name;
    int escAtPoll;  // 0: during the title's wait
    int wantFrame;
  };
  // The script would quit in frame 100, so ending in frame 40 shows that Esc did it.
  const Case cases[] = {{"at the title", 0, 0}, {"in play", 40, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessPlatform screen;
    if (c.escAtPoll == 0) {
      screen.pressDuringKeyWait(kEsc);
    } else {
      screen.pressAtPoll(c.escAtPoll, kEsc);
    }
    WatchingPlatform watch(screen, parseKeyScript("CLOCK 9\n0 enter\n100 q\n"));
    const Played watched = play(watch, screen);
    EXPECT_EQ(watched.status, 0);
    // Esc stops the program from outside the game's rules, so the game has set no ending.
    EXPECT_EQ(watched.end, "none");
    EXPECT_EQ(watched.frame, c.wantFrame);
    EXPECT_TRUE(screen.displayRestored());
  }
}

TEST(Watching, WithoutATitleKeyTheTitleStandsItsTwelveSeconds) {
  HeadlessPlatform screen;
  WatchingPlatform watch(screen, parseKeyScript("2 q\n"));
  std::int64_t firstFrameShownAt = -1;
  const Played watched = play(watch, screen, [&](HeadlessPlatform& m) {
    if (firstFrameShownAt < 0 && m.polls() == 1) firstFrameShownAt = m.now();
  });
  EXPECT_EQ(watched.end, "quit");
  EXPECT_EQ(watched.frame, 2);
  // Twelve seconds are 218 whole clock ticks, about 11.97 seconds, so the bound is given in ticks.
  EXPECT_GE(firstFrameShownAt, ticksForSeconds(12) * kTickNanoseconds);
}

TEST(Watching, RecordingWhatIsWatchedWritesTheSameKeys) {
  Played seen;
  const std::string record = recordedGame(seen);
  HeadlessPlatform screen;
  WatchingPlatform watch(screen, parseKeyScript(record));
  std::string again;
  // The recorder sits between the game and the watch, and so sees the script's keys as if they
  // were a player's. The CLOCK line must match too, though the screen was given no time: it has to
  // come from the script.
  RecordingPlatform recorder(watch, [&](std::string_view line) { again += line; });
  EXPECT_TRUE(play(recorder, screen) == seen);
  EXPECT_EQ(again, record);
}

}  // namespace
}  // namespace skyvolta
