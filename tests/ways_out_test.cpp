// Every way out of the game, on every front-end: "q" and Alt+F10 at the title and in play, the
// loss and win screens run out or cut short by a key, and the events from outside a front-end
// can deliver (the close button, the window destroyed by another program, the stop signals, a
// storm of them while the program ends). Each must end the program with status 0, with the right
// ending where the front-end can tell, and leave nothing behind.
//
// One table of ways out, one table of front-ends: each front-end is a row that plays the ways
// out it can and reports what it saw.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <ostream>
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
  const char* outside;  // an event from outside the game after the keys ("close", "INT" ...), or ""
  const char* wantEnd;  // "quit", "loss" or "win"; "" when the end comes from outside
  int wantFrame;        // the frame the game stood at when it ended
  int wantEndPolls;     // keyboard polls of the end screen: 200 when it ran out
};

// What a front-end saw of one run; -1 or "" where it cannot tell.
struct Outcome {
  int status = -1;
  std::string end;
  int frame = -1;
  int endPolls = -1;
  int pagesShown = -1;
  std::string trouble;  // anything else that went wrong, such as output on stderr
};

struct FrontEnd {
  const char* name;
  // Whether it can play this way out at all, and in little real time.
  std::function<bool(const WayOut&)> can;
  std::function<Outcome(const WayOut&)> play;
};

// At clock 9 a game without keys is lost in frame 1162; at clock 3 it is won.
const WayOut kWaysOut[] = {
    {"q at the title", 9, "0 q", "", "quit", 1, 0},
    {"Alt+F10 at the title", 9, "0 alt+f10", "", "quit", 1, 0},
    {"q early in play", 9, "0 space\n90 q", "", "quit", 90, 0},
    {"q in play", 9, "700 q", "", "quit", 700, 0},
    {"Alt+F10 in play", 3, "4000 alt+f10", "", "quit", 4000, 0},
    {"the loss screen runs out", 9, "", "", "loss", 1162, 200},
    {"q in the loss screen ends it, not as a quit", 9, "1167 q", "", "loss", 1162, 5},
    {"Alt+F10 at the loss screen's first poll", 9, "1163 alt+f10", "", "loss", 1162, 1},
    {"the win screen runs out", 3, "", "", "win", 5000, 200},
    {"q in the win screen ends it, not as a quit", 3, "5003 q", "", "win", 5000, 3},
    {"Alt+F10 late in the win screen", 3, "5150 alt+f10", "", "win", 5000, 150},
    {"the close button at the title", 9, "", "close", "", -1, -1},
    {"the close button in play", 9, "0 enter", "close", "", -1, -1},
    {"SIGINT at the title", 9, "", "INT", "", -1, -1},
    {"SIGINT in play", 9, "0 enter", "INT", "", -1, -1},
    {"SIGTERM at the title", 9, "", "TERM", "", -1, -1},
    {"SIGTERM in play", 9, "0 enter", "TERM", "", -1, -1},
    {"SIGHUP at the title", 9, "", "HUP", "", -1, -1},
    {"SIGHUP in play", 9, "0 enter", "HUP", "", -1, -1},
    {"the window destroyed from outside at the title", 9, "", "destroy", "", -1, -1},
    {"the window destroyed from outside in play", 9, "0 enter", "destroy", "", -1, -1},
    // The first ends the program; the others come while it ends, and must not kill it.
    {"a storm of SIGINT at the title", 9, "", "INT-storm", "", -1, -1},
    {"a storm of SIGTERM in play", 9, "0 enter", "TERM-storm", "", -1, -1},
};

KeyScript scriptOf(const WayOut& way) {
  return parseKeyScript(way.keys);
}

// The rows with no event from outside: a key script and a clock fix everything.
bool scripted(const WayOut& way) {
  return std::string(way.outside).empty();
}

// The game in this process on the headless machine: sees the end screen's polls too.
Outcome playHeadless(const WayOut& way) {
  Outcome outcome;
  const KeyScript script = scriptOf(way);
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
  outcome.pagesShown = platform.presents();
  if (!platform.displayRestored()) outcome.trouble = "the display was not given back";
  return outcome;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) break;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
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

  const std::vector<std::string> lines = linesOf(result.out);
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

#if defined(SKYVOLTA_DRIVE_WINDOW) || defined(SKYVOLTA_DRIVE_TERMINAL)
// A live front-end (the window under a virtual X display, the terminal in a tmux pane): it can
// press keys into the title's wait and deliver the events from outside; a script with keys at
// later polls it watches (--watch) in real time, so only those that end within a few seconds of
// play.
constexpr long kWatchedPolls = 300;

bool liveCan(const WayOut& way) {
  const KeyScript script = scriptOf(way);
  long last = 0;
  for (const ScriptedKey& key : script.keys) last = std::max(last, key.poll);
  if (last > 0) return scripted(way) && last <= kWatchedPolls;
  return !script.keys.empty() || !scripted(way);
}

// A driver script that plays one way out (DRIVER PROGRAM CHECK KEYS OUTSIDE) and prints the
// game's exit status.
Outcome playLive(const char* driver, const char* check, const WayOut& way) {
  Outcome outcome;
  ScratchFolder folder;
  // A watched script starts at the way's clock; a live front-end's clock is the day's.
  char clock[32];
  std::snprintf(clock, sizeof clock, "CLOCK %.2f\n", way.clock);
  const testing::ProcessResult result =
      runProcess("/bin/bash", {driver, SKYVOLTA_PROGRAM, check,
                               folder.write("way.keys", std::string(clock) + way.keys + "\n"),
                               scripted(way) ? "none" : way.outside});
  if (result.status == 77) {
    outcome.trouble = "SKIP";
    return outcome;
  }
  if (result.status != 0 || !result.err.empty()) {
    outcome.trouble = "driver status " + std::to_string(result.status) + ": " + result.err;
  }
  if (std::sscanf(result.out.c_str(), "%d", &outcome.status) != 1) {
    outcome.trouble += "no exit status from the driver";
  }
  return outcome;
}
#endif

#ifdef SKYVOLTA_DRIVE_WINDOW
Outcome playWindow(const WayOut& way) {
  return playLive(SKYVOLTA_DRIVE_WINDOW, SKYVOLTA_WINDOW_CHECK, way);
}
#endif

// Keys only for the title's wait: later polls would take real time to reach.
bool onlyAtTheTitle(const WayOut& way) {
  const KeyScript script = scriptOf(way);
  for (const ScriptedKey& key : script.keys) {
    if (key.poll != 0) return false;
  }
  return !script.keys.empty();
}

#ifdef SKYVOLTA_DRIVE_BROWSER
// The page in headless Chromium (make web): the keys of the title's wait; a page has no events
// from outside that end the program.
bool browserCan(const WayOut& way) {
  return scripted(way) && onlyAtTheTitle(way);
}

Outcome playBrowser(const WayOut& way) {
  Outcome outcome;
  ScratchFolder folder;
  char clock[32];
  std::snprintf(clock, sizeof clock, "%.2f", way.clock);
  const testing::ProcessResult result = runProcess(
      SKYVOLTA_NODE,
      {SKYVOLTA_DRIVE_BROWSER, clock, folder.write("way.keys", std::string(way.keys) + "\n")});
  if (result.status == 77) {
    outcome.trouble = "SKIP";
    return outcome;
  }
  if (result.status != 0 || !result.err.empty()) {
    outcome.trouble = "driver status " + std::to_string(result.status) + ": " + result.err;
  }
  char end[16] = {};
  if (std::sscanf(result.out.c_str(), "%d %15s %d %d", &outcome.status, end, &outcome.frame,
                  &outcome.pagesShown) != 4) {
    outcome.trouble += "no outcome from the driver: " + result.out;
  }
  outcome.end = end;
  return outcome;
}
#endif

#ifdef SKYVOLTA_DRIVE_TERMINAL
// The terminal in a tmux pane: keys into the title's wait, the stop signals, and the terminal
// closing under it ("close"); each must also leave the terminal as it was. It has no window to
// destroy.
bool terminalCan(const WayOut& way) {
  return liveCan(way) && std::string(way.outside) != "destroy";
}

Outcome playTerminal(const WayOut& way) {
  return playLive(SKYVOLTA_DRIVE_TERMINAL, SKYVOLTA_CELLS_CHECK, way);
}
#endif

const FrontEnd kFrontEnds[] = {
    {"headless", scripted, playHeadless}, {"skyvolta-replay", scripted, playReplay},
#ifdef SKYVOLTA_DRIVE_WINDOW
    {"window", liveCan, playWindow},
#endif
#ifdef SKYVOLTA_DRIVE_BROWSER
    {"browser", browserCan, playBrowser},
#endif
#ifdef SKYVOLTA_DRIVE_TERMINAL
    {"terminal", terminalCan, playTerminal},
#endif
};

void PrintTo(const FrontEnd& frontEnd, std::ostream* out) {
  *out << frontEnd.name;
}

class WaysOut : public ::testing::TestWithParam<FrontEnd> {};

TEST_P(WaysOut, EveryWayOutEndsWithStatusZeroAndItsEnding) {
  const FrontEnd& frontEnd = GetParam();
  for (const WayOut& way : kWaysOut) {
    if (!frontEnd.can(way)) continue;
    SCOPED_TRACE(std::string(frontEnd.name) + ": " + way.name);
    const Outcome outcome = frontEnd.play(way);
    if (outcome.trouble == "SKIP") GTEST_SKIP() << frontEnd.name << " cannot run here";
    EXPECT_EQ(outcome.trouble, "");
    EXPECT_EQ(outcome.status, 0);
    if (!outcome.end.empty()) {
      EXPECT_EQ(outcome.end, *way.wantEnd ? way.wantEnd : "none");
    }
    if (outcome.frame >= 0) {
      EXPECT_EQ(outcome.frame, way.wantFrame);
    }
    if (outcome.endPolls >= 0) {
      EXPECT_EQ(outcome.endPolls, way.wantEndPolls);
    }
    // A quit draws nothing more: the title and the frames before the quitting one were shown,
    // that frame never is (these ways out fire no shot, whose explosions would show more).
    if (outcome.pagesShown >= 0 && std::string(way.wantEnd) == "quit") {
      EXPECT_EQ(outcome.pagesShown, way.wantFrame);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FrontEnds, WaysOut, ::testing::ValuesIn(kFrontEnds),
                         [](const ::testing::TestParamInfo<FrontEnd>& info) {
                           std::string name;
                           for (const char c : std::string(info.param.name)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

}  // namespace
}  // namespace skyvolta
