#include "frontends/common/command_line.h"

#include <cctype>

#ifndef SKYVOLTA_VERSION
#define SKYVOLTA_VERSION "unknown"
#endif

namespace skyvolta {
namespace {

// An argument as it can be shown on one line: control bytes as '?', long ones cut.
std::string shown(std::string_view arg) {
  std::string out;
  for (const char c : arg.substr(0, 60)) {
    out += std::iscntrl(static_cast<unsigned char>(c)) ? '?' : c;
  }
  return out;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string_view>& arguments) {
  CommandLine line;
  bool frontEndNamed = false;
  for (const std::string_view arg : arguments) {
    if (arg == "--help" || arg == "-h") {
      line.ask = CommandLine::Ask::kHelp;
    } else if (arg == "--version") {
      if (line.ask == CommandLine::Ask::kPlay) line.ask = CommandLine::Ask::kVersion;
    } else if (arg == "--window") {
      if (frontEndNamed && line.frontEnd != CommandLine::FrontEnd::kWindow) {
        line.error = "choose one way of playing";
        return line;
      }
      line.frontEnd = CommandLine::FrontEnd::kWindow;
      frontEndNamed = true;
    } else {
      line.error = "unknown option '" + shown(arg) + "'";
      return line;
    }
  }
  return line;
}

std::string usageLine() {
  return "usage: skyvolta [--window] [--help] [--version]";
}

std::string helpText() {
  return usageLine() +
         "\n"
         "\n"
         "Play Skyvolta: keep your jet alive for 5000 frames against the craft flying in.\n"
         "\n"
         "  --window   play in a window only\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Controls:\n"
         "  8 or Up      move up (numpad 8 too, with Num Lock on or off)\n"
         "  5 or Down    move down\n"
         "  Enter        fire\n"
         "  q            quit\n"
         "  any key      leave the title, end the end screens\n"
         "  Alt+Enter    fullscreen on and off (F11 too)\n";
}

std::string versionText() {
  return std::string("skyvolta ") + SKYVOLTA_VERSION;
}

}  // namespace skyvolta
