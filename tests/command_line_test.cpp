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
using Picture = CommandLine::Picture;

TEST(CommandLine, EachLineAsksForWhatItSays) {
  struct Case {
    std::vector<std::string_view> args;
    Ask ask;
    FrontEnd frontEnd;
    const char* error;  // "" when understood
    Picture picture = Picture::kAsk;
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
      {{"--terminal"}, Ask::kPlay, FrontEnd::kTerminal, ""},
      {{"--terminal", "--window"}, Ask::kPlay, FrontEnd::kTerminal, "choose one way of playing"},
      {{"--window", "--terminal"}, Ask::kPlay, FrontEnd::kWindow, "choose one way of playing"},
      {{"--picture", "sixel"}, Ask::kPlay, FrontEnd::kTerminal, "", Picture::kSixel},
      {{"--picture=kitty"}, Ask::kPlay, FrontEnd::kTerminal, "", Picture::kKitty},
      {{"--terminal", "--picture", "cells"}, Ask::kPlay, FrontEnd::kTerminal, "", Picture::kCells},
      {{"--picture", "cells", "--window"},
       Ask::kPlay,
       FrontEnd::kTerminal,
       "choose one way of playing"},
      {{"--window", "--picture", "cells"},
       Ask::kPlay,
       FrontEnd::kWindow,
       "choose one way of playing"},
      {{"--picture"}, Ask::kPlay, FrontEnd::kBest, "--picture takes kitty, sixel or cells, not ''"},
      {{"--picture", "png"},
       Ask::kPlay,
       FrontEnd::kBest,
       "--picture takes kitty, sixel or cells, not 'png'"},
      {{"--picture", "--help"},
       Ask::kPlay,
       FrontEnd::kBest,
       "--picture takes kitty, sixel or cells, not '--help'"},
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
      EXPECT_EQ(line.picture, c.picture);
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
      {{"--help"},
       0,
       "usage: skyvolta [--window | --terminal] [--picture kitty|sixel|cells] [--help] "
       "[--version]",
       ""},
      {{"--version"}, 0, "skyvolta " SKYVOLTA_VERSION, ""},
      {{"--fly"}, 2, "", "skyvolta: unknown option '--fly'"},
      {{"--window", "extra"}, 2, "", "skyvolta: unknown option 'extra'"},
      {{"--picture", "png"}, 2, "", "skyvolta: --picture takes kitty, sixel or cells, not 'png'"},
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
