// skyvolta-replay given bad input, from outside: it must refuse with status 2 and one line on
// stderr that says what was wrong, write nothing on stdout and play no game.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace skyvolta {
namespace {

using testing::runProcess;
using testing::ScratchFolder;

struct BadInput {
  const char* name;
  std::vector<std::string> args;  // "SCRIPT" stands for a key script holding `script`
  std::string script;
  std::string mentions;  // the message must name what was wrong
};

TEST(ReplayInput, BadInputGivesStatusTwoAndOneLine) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string absent = folder.file("absent.keys");
  const std::string aFile = folder.write("plain-file", "not a folder");
  const BadInput cases[] = {
      {"missing key script", {"--keys", absent}, "", "cannot read"},
      {"key script is a folder", {"--keys", folder.file("")}, "", "cannot read"},
      {"POLL not a number", {"--keys", "SCRIPT"}, "x q\n", "1: POLL"},
      {"negative POLL", {"--keys", "SCRIPT"}, "# start\n-1 q\n", "2: POLL"},
      {"POLL too large", {"--keys", "SCRIPT"}, "1000000001 q\n", "1: POLL"},
      {"POLL with a fraction", {"--keys", "SCRIPT"}, "1.5 q\n", "1: POLL"},
      {"unknown key after good lines",
       {"--keys", "SCRIPT"},
       "1 8\n2 5\n3 nosuchkey\n",
       "3: unknown key 'nosuchkey'"},
      {"POLL without a key", {"--keys", "SCRIPT"}, "12\n", "1: expected 'POLL KEY'"},
      {"control bytes for a key", {"--keys", "SCRIPT"}, "3 \x01\x02\x1b[A\n", "unknown key"},
      {"--clock abc", {"--clock", "abc"}, "", "'abc'"},
      {"--clock -1", {"--clock", "-1"}, "", "'-1'"},
      {"--clock 86400", {"--clock", "86400"}, "", "'86400'"},
      {"--clock nan", {"--clock", "nan"}, "", "'nan'"},
      {"--clock inf", {"--clock", "inf"}, "", "'inf'"},
      {"--clock 1e999", {"--clock", "1e999"}, "", "'1e999'"},
      {"--clock empty", {"--clock", ""}, "", "--clock"},
      {"--clock with trailing text", {"--clock", "12abc"}, "", "'12abc'"},
      {"--clock with a line break", {"--clock", "1\n2"}, "", "'1?2'"},
      {"--clock without a value", {"--clock"}, "", "--clock needs a value"},
      {"--keys without a value", {"--trace", "--keys"}, "", "--keys needs a value"},
      {"unknown option", {"--speed", "2"}, "", "unknown argument '--speed'"},
      {"a bare word", {"q"}, "", "unknown argument 'q'"},
      {"--png on a file", {"--png", aFile}, "", "cannot create the folder"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      if (a == "SCRIPT") a = folder.write("script.keys", c.script);
    }
    const testing::ProcessResult result = runProcess(SKYVOLTA_REPLAY, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.err.ends_with("\n")) << result.err;
    EXPECT_TRUE(result.err.starts_with("skyvolta-replay: ")) << result.err;
    EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
  }
}

}  // namespace
}  // namespace skyvolta
