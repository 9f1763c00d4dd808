/*
 * Turns the argument list into a CommandLine and builds the usage, help and version texts.
 * parseCommandLine() walks the arguments once from left to right, and an option that takes its
 * value from the next argument moves the shared index past it. The first mistake ends the walk
 * with `error` set, while fields filled in earlier keep their values, so a caller has to look at
 * `error` before using the rest. Nothing here prints or opens a file.
 */
#include "frontends/common/command_line.h"

#include <cctype>
#include <optional>

#ifndef SKYVOLTA_VERSION
// Must be a string when the build defines it, as versionText() appends it to one.
#define SKYVOLTA_VERSION "unknown"
#endif

namespace skyvolta {
namespace {

// An argument as it can be shown on one line: control bytes as '?', long ones cut.
std::string shown(std::string_view arg) {
  std::string out;
  for (const char c : arg.substr(0, 60)) {
    // The cast matters: iscntrl() is undefined for a negative char, which a byte above 127 can be.
    out += std::iscntrl(static_cast<unsigned char>(c)) ? '?' : c;
  }
  return out;
}

// The match is exact and case-sensitive. An empty name gives nullopt too, which is how a missing
// value is caught.
std::optional<CommandLine::Picture> pictureNamed(std::string_view name) {
  if (name == "kitty") return CommandLine::Picture::kKitty;
  if (name == "sixel") return CommandLine::Picture::kSixel;
  if (name == "cells") return CommandLine::Picture::kCells;
  return std::nullopt;
}

// An option that names a file, as "--NAME FILE" or "--NAME=FILE": given once, never empty.
// The next argument is not taken when it is another option, which is what a forgotten file name
// looks like ("--record --fullscreen"); "--record=--odd" still names such a file.
bool takeFile(std::string_view name, std::string_view arg,
              const std::vector<std::string_view>& arguments, std::size_t& i, std::string& into,
              std::string& error) {
  std::string_view value;
  if (arg == name) {
    // Moving the caller's index keeps the file name from being read as an option next. Only a
    // leading "--" is refused, so "--record -h" names a file "-h".
    if (i + 1 < arguments.size() && !arguments[i + 1].starts_with("--")) value = arguments[++i];
  } else if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    value = arg.substr(name.size() + 1);
  } else {
    // "--recordings" also ends here: it starts with "--record", but its character at index 8 is
    // 'i', not '='.
    return false;
  }
  if (value.empty()) {
    error = std::string(name) + " needs a file name";
  } else if (!into.empty()) {
    // An empty name is never stored, so a filled `into` means the option came before.
    error = std::string(name) + " is given twice";
  } else {
    into = value;
  }
  // True means the argument was this option, even when its value was wrong; the caller tells the
  // two apart by `error`.
  return true;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
  CommandLine line;
  bool frontEndNamed = false;
  // Names one way of playing; false when another was named already.
  const auto name = [&](CommandLine::FrontEnd frontEnd) {
    // Naming the same way again is allowed, so "--terminal --picture sixel" passes.
    if (frontEndNamed && line.frontEnd != frontEnd) return false;
    line.frontEnd = frontEnd;
    frontEndNamed = true;
    return true;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view arg = arguments[i];
    // The second call runs only when the first did not match, so the index moves at most once
    // here.
    if (takeFile("--record", arg, arguments, i, line.recordFile, line.error) ||
        takeFile("--watch", arg, arguments, i, line.watchFile, line.error)) {
      if (!line.error.empty()) return line;
    } else if (arg == "--fullscreen") {
      line.fullscreen = true;
    } else if (arg == "--help" || arg == "-h") {
      line.ask = CommandLine::Ask::kHelp;
    } else if (arg == "--version") {
      // Help wins over version in either order.
      if (line.ask == CommandLine::Ask::kPlay) line.ask = CommandLine::Ask::kVersion;
    } else if (arg == "--window") {
      if (line.picture != CommandLine::Picture::kAsk || !name(CommandLine::FrontEnd::kWindow)) {
        line.error = "choose one way of playing";
        return line;
      }
    } else if (arg == "--terminal") {
      if (!name(CommandLine::FrontEnd::kTerminal)) {
        line.error = "choose one way of playing";
        return line;
      }
    } else if (arg == "--picture" || arg.starts_with("--picture=")) {
      // A picture is the terminal's, so naming one plays in the terminal.
      std::string_view value;
      if (arg != "--picture") {
        // 10 is the length of "--picture=".
        value = arg.substr(10);
      } else if (i + 1 < arguments.size()) {
        // Unlike a file name, the next argument is taken whatever it looks like: "--picture
        // --window" is reported as a bad picture '--window'.
        value = arguments[++i];
      }
      const std::optional<CommandLine::Picture> picture = pictureNamed(value);
      if (!picture) {
        line.error = "--picture takes kitty, sixel or cells, not '" + shown(value) + "'";
        return line;
      }
      if (!name(CommandLine::FrontEnd::kTerminal)) {
        line.error = "choose one way of playing";
        return line;
      }
      // The last picture named wins.
      line.picture = *picture;
    } else {
      line.error = "unknown option '" + shown(arg) + "'";
      return line;
    }
  }
  return line;
}

std::string usageLine() {
  return "usage: skyvolta [--window | --terminal] [--picture kitty|sixel|cells] [--fullscreen] "
         "[--record FILE] [--watch FILE] [--help] "
         "[--version]";
}

std::string helpText() {
  return usageLine() +
         "\n"
         "\n"
         "Play Skyvolta: keep your jet alive for 5000 frames against the craft flying in.\n"
         "\n"
         "Plays in a window where one can open, else in this terminal.\n"
         "\n"
         "  --window         play in a window only\n"
         "  --terminal       play in this terminal, even where a window could open\n"
         "  --picture WAY    how the terminal shows the game: kitty (its graphics),\n"
         "                   sixel or cells (coloured text); asked of the terminal if not given\n"
         "  --fullscreen     start in fullscreen\n"
         "  --record FILE    write the game to FILE as a key script while it is played\n"
         "  --watch FILE     play the key script FILE as if its keys were pressed, at the game's\n"
         "                   own pace; Esc ends the watch (with --record, what is watched is\n"
         "                   written down)\n"
         "  --help           show this help and exit\n"
         "  --version        show the version and exit\n"
         "\n"
         "Controls:\n"
         "  8 or Up      move up (numpad 8 too, with Num Lock on or off)\n"
         "  5 or Down    move down\n"
         "  Enter        fire\n"
         "  q            quit\n"
         "  any key      leave the title, end the end screens\n"
         "  Alt+Enter    fullscreen on and off (F11 too), in a window\n"
         "  Ctrl+C       quit; Ctrl+Z suspends, in a terminal\n"
         "\n"
         "A gamepad: the D-pad or the left stick moves, A or the right trigger fires, Back quits,\n"
         "and any button leaves the title and ends the end screens.\n";
}

std::string versionText() {
  // One operand has to be a std::string, since two literals cannot be joined with +.
  return std::string("skyvolta ") + SKYVOLTA_VERSION;
}

}  // namespace skyvolta
