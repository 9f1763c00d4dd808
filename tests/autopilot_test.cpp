// skyvolta-autopilot from outside: its arguments are checked as the replay tool checks its own,
// and the key script it writes names the clock and the ending of the game it played, so that the
// replay tool plays that very game again.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace skyvolta {
namespace {

using testing::runProcess;
using testing::ScratchFolder;

TEST(Autopilot, BadArgumentsGiveStatusTwoAndOneLine) {
  const struct {
    std::vector<std::string> args;
    const char* mentions;
  } cases[] = {
      {{"abc"}, "bad CLOCK 'abc'"},      {{"nan"}, "bad CLOCK 'nan'"},
      {{"inf"}, "bad CLOCK 'inf'"},      {{"86400"}, "bad CLOCK '86400'"},
      {{"-1"}, "bad CLOCK '-1'"},        {{""}, "bad CLOCK ''"},
      {{"1", "lose"}, "bad aim 'lose'"}, {{"1", "win", "x"}, "unexpected argument 'x'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mentions);
    const testing::ProcessResult result = runProcess(SKYVOLTA_AUTOPILOT, c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.err.starts_with("skyvolta-autopilot: ")) << result.err;
    EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
  }
}

TEST(Autopilot, TheScriptNamesTheGameItPlayedAndReplaysToIt) {
  const struct {
    std::vector<std::string> args;
    const char* header;  // its first two lines
    const char* clock;   // the clock they name
    const char* end;
  } cases[] = {
      // The clock is read to the hundredth, as the game reads it; 123.46 would be another game.
      {{"123.456"},
       "# a win for --clock 123.45, made by skyvolta-autopilot\nCLOCK 123.45\n",
       "123.45",
       "win"},
      // The pilot aims at a win but loses this one.
      {{"0"},
       "# a loss for --clock 0.00, made by skyvolta-autopilot\nCLOCK 0.00\n",
       "0.00",
       "loss"},
      {{"9", "loss"},
       "# a loss for --clock 9.00, made by skyvolta-autopilot\nCLOCK 9.00\n",
       "9.00",
       "loss"},
  };
  ScratchFolder folder;
  ASSERT_TRUE(folder.ok());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    const testing::ProcessResult pilot = runProcess(SKYVOLTA_AUTOPILOT, c.args);
    ASSERT_EQ(pilot.status, 0) << pilot.err;
    ASSERT_TRUE(pilot.out.starts_with(c.header)) << pilot.out.substr(0, 200);
    EXPECT_NE(pilot.err.find(std::string("ended: ") + c.end + " after"), std::string::npos)
        << pilot.err;
    const std::string script = folder.write("pilot.keys", pilot.out);
    // By the script's CLOCK line, and by the clock its first line names.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--trace", "--keys", script},
          std::vector<std::string>{"--clock", c.clock, "--trace", "--keys", script}}) {
      const testing::ProcessResult replay = runProcess(SKYVOLTA_REPLAY, args);
      EXPECT_EQ(replay.status, 0) << replay.err;
      EXPECT_TRUE(
          replay.out.ends_with(std::string("{\"end\": \"") + c.end + "\", \"exitStatus\": 0}\n"))
          << replay.out.substr(replay.out.size() > 300 ? replay.out.size() - 300 : 0);
    }
  }
}

}  // namespace
}  // namespace skyvolta
