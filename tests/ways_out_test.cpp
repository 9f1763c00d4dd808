// Every way out of the game, on every front-end: "q" and Alt+F10 at the title and in play, the
// loss and win screens run out or cut short by a key. Each must end the program with status 0
// and the right ending.
//
// A front-end is a function that plays one way out and reports what it saw. Front-ends with a
// window or a terminal add themselves to kFrontEnds with the outside events they can deliver, and
// add rows for those ways out (the close button, signals) with `outside` naming the event; the
// other front-ends pass such rows by.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "frontends/common/key_script.h"
#include "frontends/headless/headless_platform.h"
#include "game/game.h"
#include "tests/support/process.h"

namespace skyvolta {
namespace {

using testing::runProcess;
using testing::ScratchFolder;

struct WayOut {
  const char* name;
  double clock;         // the time of day the game starts at, which fixes its course
  const char* keys;     // a key script: "POLL KEY" lines, POLL 0 being the title's wait
  const char* outside;  // an event from outside the game (for front-ends that have one), or ""
  const char* wantEnd;  // "quit", "loss" or "win"
  int wantFrame;        // the frame the game stood at when it ended
  int wantEndPolls;     // keyboard polls of the end screen: 200 when it ran out
};

// What a front-end saw of one run; -1 where it cannot tell.
struct Outcome {
  int status = -1;
  std::string end;
  int frame = -1;
  int endPolls = -1;
  std::string trouble;  // anything else that went wrong, such as output on stderr
};

struct FrontEnd {
  const char* name;
  std::function<Outcome(const WayOut&)> play;
  std::vector<std::string> outsideEvents;  // the events of WayOut::outside it can deliver
};

// At clock 9 a game without keys is lost in frame 1162; at clock 3 it is won.
const WayOut kWaysOut[] = {
    {"q at the title", 9, "0 q", "", "quit", 1, 0},
    {"Alt+F10 at the title", 9, "0 alt+f10", "", "quit", 1, 0},
    {"q in play", 9, "700 q", "", "quit", 700, 0},
    {"Alt+F10 in play", 3, "4000 alt+f10", "", "quit", 4000, 0},
    {"the loss screen runs out", 9, "", "", "loss", 1162, 200},
    {"q in the loss screen ends it, not as a quit", 9, "1167 q", "", "loss", 1162, 5},
    {"Alt+F10 at the loss screen's first poll", 9, "1163 alt+f10", "", "loss", 1162, 1},
    {"the win screen runs out", 3, "", "", "win", 5000, 200},
    {"q in the win screen ends it, not as a quit", 3, "5003 q", "", "win", 5000, 3},
    {"Alt+F10 late in the win screen", 3, "5150 alt+f10", "", "win", 5000, 150},
};

// The game in this process on the headless machine: sees the end screen's polls too.
Outcome playHeadless(const WayOut& way) {
  Outcome outcome;
  const KeyScript script = parseKeyScript(way.keys);
  if (!script.error.empty()) {
    outcome.trouble = "bad key script: " + script.error;
    return outcome;
  }
  HeadlessPlatform platform(way.clock);
  for (const ScriptedKey& key : script.keys) {
    if (key.poll == 0) {
      platform.pressDuringKeyWait(key.press);
    } else {
      platform.pressAtPoll(static_cast<int>(key.poll), key.press);
    }
  }
  outcome.status = runProgram(platform, runGame);
  outcome.end = endingName(gameEnding);
  outcome.frame = frameNumber;
  outcome.endPolls = platform.polls() - frameNumber;
  if (!platform.displayRestored()) outcome.trouble = "the display was not given back";
  return outcome;
}

// skyvolta-replay as its own process, read through its trace: the last frame, then the ending.
Outcome playReplay(const WayOut& way) {
  Outcome outcome;
  ScratchFolder folder;
  if (!folder.ok()) {
    outcome.trouble = "no scratch folder";
    return outcome;
  }
  char clock[32];
  std::snprintf(clock, sizeof clock, "%.2f", way.clock);
  const testing::ProcessResult result = runProcess(
      SKYVOLTA_REPLAY, {"--clock", clock, "--keys",
                        folder.write("way.keys", std::string(way.keys) + "\n"), "--trace"});
  outcome.status = result.status;
  if (!result.err.empty()) outcome.trouble = "stderr: " + result.err;

  std::vector<std::string> lines;
  for (std::size_t at = 0; at < result.out.size();) {
    const std::size_t end = result.out.find('\n', at);
    if (end == std::string::npos) break;
    lines.push_back(result.out.substr(at, end - at));
    at = end + 1;
  }
  char end[16] = {};
  int exitStatus = -1;
  if (lines.size() < 2 ||
      std::sscanf(lines.back().c_str(), "{\"end\": \"%15[a-z]\", \"exitStatus\": %d}", end,
                  &exitStatus) != 2 ||
      std::sscanf(lines[lines.size() - 2].c_str(), "{\"frame\": %d,", &outcome.frame) != 1) {
    outcome.trouble += "no ending in the trace";
    return outcome;
  }
  outcome.end = end;
  if (exitStatus != result.status) outcome.trouble += "the trace and the exit status differ";
  return outcome;
}

const FrontEnd kFrontEnds[] = {
    {"headless", playHeadless, {}},
    {"skyvolta-replay", playReplay, {}},
};

TEST(WaysOut, EveryWayOutEndsWithStatusZeroAndItsEnding) {
  for (const FrontEnd& frontEnd : kFrontEnds) {
    for (const WayOut& way : kWaysOut) {
      const std::string outside = way.outside;
      if (!outside.empty() &&
          std::find(frontEnd.outsideEvents.begin(), frontEnd.outsideEvents.end(), outside) ==
              frontEnd.outsideEvents.end()) {
        continue;
      }
      SCOPED_TRACE(std::string(frontEnd.name) + ": " + way.name);
      const Outcome outcome = frontEnd.play(way);
      EXPECT_EQ(outcome.trouble, "");
      EXPECT_EQ(outcome.status, 0);
      EXPECT_EQ(outcome.end, way.wantEnd);
      if (outcome.frame >= 0) {
        EXPECT_EQ(outcome.frame, way.wantFrame);
      }
      if (outcome.endPolls >= 0) {
        EXPECT_EQ(outcome.endPolls, way.wantEndPolls);
      }
    }
  }
}

}  // namespace
}  // namespace skyvolta
