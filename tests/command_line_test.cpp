// The program's command line: what each line asks for, and what the program answers from a shell.

#include "frontends/common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/process.h"

namespace skyvolta {
namespace {

using Ask = CommandLine::Ask;
using FrontEnd = CommandLine::FrontEnd;

TEST(CommandLine, EachLineAsksForWhatItSays) {
  struct Case {
    std::vector<std::string_view> args;
    Ask ask;
    FrontEnd frontEnd;
    const char* error;  // "" when understood
  };
  const Case cases[] = {
      {{}, Ask::kPlay, FrontEnd::kBest, ""},
      {{"--window"}, Ask::kPlay, FrontEnd::kWindow, ""},
      {{"--window", "--window"}, Ask::kPlay, FrontEnd::kWindow, ""},
      {{"--help"}, Ask::kHelp, FrontEnd::kBest, ""},
      {{"-h"}, Ask::kHelp, FrontEnd::kBest, ""},
      {{"--version", "--help"}, Ask::kHelp, FrontEnd::kBest, ""},
      {{"--version"}, Ask::kVersion, FrontEnd::kBest, ""},
      {{"--fly"}, Ask::kPlay, FrontEnd::kBest, "unknown option '--fly'"},
      {{"--help", "--fly"}, Ask::kHelp, FrontEnd::kBest, "unknown option '--fly'"},
      {{"window"}, Ask::kPlay, FrontEnd::kBest, "unknown option 'window'"},
      {{"--bad\n\x1b[2J"}, Ask::kPlay, FrontEnd::kBest, "unknown option '--bad??[2J'"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto a : c.args) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.error, c.error);
    if (line.error.empty()) {
      EXPECT_EQ(line.ask, c.ask);
      EXPECT_EQ(line.frontEnd, c.frontEnd);
    }
  }
}

#ifdef SKYVOLTA_PROGRAM
std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

TEST(CommandLine, TheProgramAnswersWithoutStartingAGame) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out;  // the first line on standard output
    const char* err;  // the first line on standard error
  };
  const Case cases[] = {
      {{"--help"}, 0, "usage: skyvolta [--window] [--help] [--version]", ""},
      {{"--version"}, 0, "skyvolta " SKYVOLTA_VERSION, ""},
      {{"--fly"}, 2, "", "skyvolta: unknown option '--fly'"},
      {{"--window", "extra"}, 2, "", "skyvolta: unknown option 'extra'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    const testing::ProcessResult result = testing::runProcess(SKYVOLTA_PROGRAM, c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(firstLine(result.out), c.out);
    EXPECT_EQ(firstLine(result.err), c.err);
    if (c.status == 2) {
      EXPECT_NE(result.err.find("usage: skyvolta"), std::string::npos) << "a short usage follows";
    }
  }
}
#endif

}  // namespace
}  // namespace skyvolta
