// The program's command line: what each line asks for, and what the program answers from a shell.

#include "frontends/common/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace skyvolta {
namespace {

using Ask = CommandLine::Ask;
using FrontEnd = CommandLine::FrontEnd;
using Picture = CommandLine::Picture;

// Each row is parsed in-process by parseCommandLine, so no program is run here. The error text is
// compared for every row, and the parsed fields only when that text is empty.
TEST(CommandLine, EachLineAsksForWhatItSays) {
  struct Case {
    std::vector<std::string_view> args;
    // In a row that expects an error, this and the front end must still be filled in, because the
    // fields are set by position, but they are not compared. The row for "--terminal --window"
    // names kTerminal, yet only "choose one way of playing" is checked.
    Ask ask;
    FrontEnd frontEnd;
    const char* error;  // "" when understood
    // From here on the members have defaults, so a row can stop after its error text. A row that
    // sets a later one must spell out those before it: the sixel row writes false, "" and "" to
    // reach its picture.
    bool fullscreen = false;
    const char* record = "";
    const char* watch = "";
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

      // The terminal and its pictures.
      {{"--terminal"}, Ask::kPlay, FrontEnd::kTerminal, ""},
      {{"--terminal", "--window"}, Ask::kPlay, FrontEnd::kTerminal, "choose one way of playing"},
      {{"--window", "--terminal"}, Ask::kPlay, FrontEnd::kWindow, "choose one way of playing"},
      {{"--picture", "sixel"}, Ask::kPlay, FrontEnd::kTerminal, "", false, "", "", Picture::kSixel},
      {{"--picture=kitty"}, Ask::kPlay, FrontEnd::kTerminal, "", false, "", "", Picture::kKitty},
      {{"--terminal", "--picture", "cells"},
       Ask::kPlay,
       FrontEnd::kTerminal,
       "",
       false,
       "",
       "",
       Picture::kCells},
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

      // Fullscreen, recording and watching.
      {{"--fullscreen"}, Ask::kPlay, FrontEnd::kBest, "", true},
      {{"--fullscreen", "--window", "--fullscreen"}, Ask::kPlay, FrontEnd::kWindow, "", true},
      {{"--record", "game.keys"}, Ask::kPlay, FrontEnd::kBest, "", false, "game.keys"},
      {{"--record=game.keys"}, Ask::kPlay, FrontEnd::kBest, "", false, "game.keys"},
      {{"--watch", "a.keys", "--record", "b.keys"},
       Ask::kPlay,
       FrontEnd::kBest,
       "",
       false,
       "b.keys",
       "a.keys"},
      {{"--watch", "-"}, Ask::kPlay, FrontEnd::kBest, "", false, "", "-"},
      {{"--record=--odd"}, Ask::kPlay, FrontEnd::kBest, "", false, "--odd"},
      {{"--record"}, Ask::kPlay, FrontEnd::kBest, "--record needs a file name"},
      {{"--record", ""}, Ask::kPlay, FrontEnd::kBest, "--record needs a file name"},
      {{"--record="}, Ask::kPlay, FrontEnd::kBest, "--record needs a file name"},
      {{"--record", "--fullscreen"}, Ask::kPlay, FrontEnd::kBest, "--record needs a file name"},
      {{"--watch"}, Ask::kPlay, FrontEnd::kBest, "--watch needs a file name"},
      {{"--watch", ""}, Ask::kPlay, FrontEnd::kBest, "--watch needs a file name"},
      {{"--record", "a", "--record", "b"}, Ask::kPlay, FrontEnd::kBest, "--record is given twice"},
      {{"--watch=a", "--watch", "a"}, Ask::kPlay, FrontEnd::kBest, "--watch is given twice"},
      {{"--recording", "a"}, Ask::kPlay, FrontEnd::kBest, "unknown option '--recording'"},
      {{"--help", "--record"}, Ask::kHelp, FrontEnd::kBest, "--record needs a file name"},
  };
  for (const Case& c : cases) {
    std::string shown;
    // The row has no name of its own, so its arguments joined by spaces identify it in a failure.
    // The copy to std::string is there because a string_view cannot be joined to a literal with +.
    for (const auto a : c.args) shown += std::string(a) + " ";
    SCOPED_TRACE(shown);
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.error, c.error);
    // After an error the other fields are left unchecked, so the parser may stop wherever it finds
    // the fault: "--help --fly" need only report '--fly'.
    if (line.error.empty()) {
      EXPECT_EQ(line.ask, c.ask);
      EXPECT_EQ(line.frontEnd, c.frontEnd);
      EXPECT_EQ(line.fullscreen, c.fullscreen);
      EXPECT_EQ(line.recordFile, c.record);
      EXPECT_EQ(line.watchFile, c.watch);
      EXPECT_EQ(line.picture, c.picture);
    }
  }
}

#ifdef SKYVOLTA_PROGRAM
// Without a newline, find gives npos and substr returns the whole text, so empty output gives ""
// and matches the rows that expect nothing on that stream.
std::string firstLine(const std::string& text) {
  return text.substr(0, text.find('\n'));
}

// Run where there is no display: a program that got as far as opening its window would end
// with status 1 and "cannot open a window".
TEST(CommandLine, TheProgramAnswersWithoutStartingAGame) {
  // Every row shares this folder, and the file count at the end depends on exactly what is written
  // into it here.
  testing::ScratchFolder folder;
  ASSERT_TRUE(folder.ok());
  // The unknown key stands on the third line, after the CLOCK line and a valid key, which is why
  // the expected message says ":3:".
  const std::string bad = folder.write("bad.keys", "CLOCK 10\n0 enter\n5 jump\n");
  const std::string good = folder.write("good.keys", "0 enter\n");
  // The folder in this path is never created, so opening it fails with "No such file or directory"
  // both for writing a recording and for reading a script.
  const std::string missing = folder.file("no-such-folder/game.keys");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // the first line on standard output
    std::string err;  // the first line on standard error
    // Compared as an equality, so false also demands that no usage appears on standard error.
    // Mistakes in the options themselves show it; files that cannot be used give only their
    // message.
    bool usage;       // a short usage follows on standard error
  };
  // The row that watches a missing script while recording to out.keys has a second purpose: the
  // run must fail without leaving a recording, which is checked after the loop. folder.file("")
  // stands for the scratch folder itself, to try recording onto a folder.
  const Case cases[] = {
      {{"--help"}, 0, usageLine(), "", false},
      {{"--version"}, 0, "skyvolta " SKYVOLTA_VERSION, "", false},
      {{"--fly"}, 2, "", "skyvolta: unknown option '--fly'", true},
      {{"--window", "extra"}, 2, "", "skyvolta: unknown option 'extra'", true},
      {{"--record"}, 2, "", "skyvolta: --record needs a file name", true},
      {{"--watch", good, "--watch", good}, 2, "", "skyvolta: --watch is given twice", true},
      {{"--fullscreen", "--record", missing},
       2,
       "",
       "skyvolta: " + missing + ": cannot write the recording: No such file or directory",
       false},
      {{"--record", folder.file("")},
       2,
       "",
       "skyvolta: " + folder.file("") + ": cannot write the recording: it is a folder",
       false},
      {{"--watch", bad}, 2, "", "skyvolta: " + bad + ":3: unknown key 'jump'", false},
      {{"--watch", missing, "--record", folder.file("out.keys")},
       2,
       "",
       "skyvolta: " + missing + ": cannot read the key script: No such file or directory",
       false},
      {{"--picture", "png"},
       2,
       "",
       "skyvolta: --picture takes kitty, sixel or cells, not 'png'",
       true},
  };
  for (const Case& c : cases) {
    // Only the first argument is shown, so every row needs at least one, and rows that begin alike
    // are told apart by the expected message in the failure.
    SCOPED_TRACE(c.args.front());
    const testing::ProcessResult result = testing::runProcess(SKYVOLTA_PROGRAM, c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(firstLine(result.out), c.out);
    EXPECT_EQ(firstLine(result.err), c.err);
    EXPECT_EQ(result.err.find("usage: skyvolta") != std::string::npos, c.usage);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.file("out.keys")));
  // The two entries are bad.keys and good.keys. Counting them also catches a leftover under a name
  // the test cannot predict, such as a temporary file, which would make it 3. The {} is the end
  // iterator.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("")), {}), 2)
      << "no file left behind";
}
#endif

}  // namespace
}  // namespace skyvolta
