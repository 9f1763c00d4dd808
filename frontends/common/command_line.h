#pragma once

// The program's command line, `skyvolta [OPTION]...`: what was asked for, or why the line is not
// understood. Parsing only; the program's main does what the options say.

#include <string>
#include <string_view>
#include <vector>

namespace skyvolta {

struct CommandLine {
  enum class Ask : unsigned char { kPlay, kHelp, kVersion };
  // Which way of playing: the best one there is, or only the one named.
  enum class FrontEnd : unsigned char { kBest, kWindow, kTerminal };
  // How a terminal shows the page: asked of the terminal, or the one named.
  enum class Picture : unsigned char { kAsk, kKitty, kSixel, kCells };

  Ask ask = Ask::kPlay;
  FrontEnd frontEnd = FrontEnd::kBest;
  Picture picture = Picture::kAsk;
  // --fullscreen: start in fullscreen.
  bool fullscreen = false;
  // --record FILE: write the game down as it is played; empty when not asked for.
  std::string recordFile;
  // --watch FILE: play this key script instead of the player's keys; empty when not asked for.
  std::string watchFile;
  // Empty when the line is understood; else what is wrong with it, in one line.
  std::string error;
};

// Reads the arguments after the program's name.
CommandLine parseCommandLine(const std::vector<std::string_view>& arguments);

// The one-line usage, shown with a mistake on the command line.
std::string usageLine();
// The usage, the options and the controls, for --help.
std::string helpText();
// The program's name and version, for --version.
std::string versionText();

}  // namespace skyvolta
