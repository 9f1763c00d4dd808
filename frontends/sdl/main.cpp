// The program: the game in a desktop window where one opens, else in the terminal it was started
// from.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/command_line.h"
#include "frontends/common/key_source.h"
#include "frontends/terminal/terminal_platform.h"
#include "game/game.h"
#include "services/font.h"
#if SKYVOLTA_WINDOW
#include "frontends/common/icon.h"
#include "frontends/sdl/sdl_platform.h"
#include "game/sprites.h"
#endif

// Returns 2 for a bad command line or a key file that cannot be opened, 1 when output, the display
// or the key files fail later, and otherwise the game's own status.
int main(int argc, char** argv) {
  using namespace skyvolta;
  const CommandLine line = parseCommandLine(std::vector<std::string_view>(argv + 1, argv + argc));
  if (!line.error.empty()) {
    std::fprintf(stderr, "skyvolta: %s\n%s\n", line.error.c_str(), usageLine().c_str());
    return 2;
  }
  if (line.ask == CommandLine::Ask::kHelp) {
    std::fputs(helpText().c_str(), stdout);
    // Flushing here brings a failed write, such as to a full disk, into the exit status.
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (line.ask == CommandLine::Ask::kVersion) {
    std::printf("%s\n", versionText().c_str());
    return std::fflush(stdout) == 0 ? 0 : 1;
  }

  KeySource keys;
  if (const std::string error = keys.open(line.watchFile, line.recordFile); !error.empty()) {
    std::fprintf(stderr, "skyvolta: %s\n", error.c_str());
    return 2;
  }
  // Shared by both front ends. The key source wraps the display's own keys, and a failure in
  // finishing it turns even a successful game into status 1.
  const auto play = [&](Platform& display) {
    const int status = runProgram(keys.over(display), runGame);
    if (const std::string failure = keys.finish(); !failure.empty()) {
      std::fprintf(stderr, "skyvolta: %s\n", failure.c_str());
      return 1;
    }
    return status;
  };

  using FrontEnd = CommandLine::FrontEnd;
  // Stands only in a build without the window code; otherwise a failed open() replaces it with the
  // real reason.
  std::string windowError = "this skyvolta was built without SDL2";
#if SKYVOLTA_WINDOW
  if (line.frontEnd != FrontEnd::kTerminal) {
    constexpr int kIconSize = 64;
    const auto jet = pictureColours(kJetTable);
    const WindowIcon icon{kIconSize,
                          iconPixels(jet.data(), kPictureColumns, kPictureRows, kIconSize)};
    std::unique_ptr<SdlPlatform> window = SdlPlatform::open(icon, line.fullscreen, windowError);
    if (window) return play(*window);
  }
#endif
  // A window asked for by name must not quietly become a terminal game. With kBest the window's
  // error is dropped if a terminal is available, and play goes on there.
  if (line.frontEnd == FrontEnd::kWindow ||
      (line.frontEnd == FrontEnd::kBest && !TerminalPlatform::available())) {
    std::fprintf(stderr, "skyvolta: cannot open a window: %s\n", windowError.c_str());
    return 1;
  }
  std::string error;
  // kTerminal arrives here without the available() check, so the reason for a refusal comes from
  // open().
  std::unique_ptr<TerminalPlatform> terminal =
      TerminalPlatform::open(line.picture, &kFont8x8, error);
  if (!terminal) {
    std::fprintf(stderr, "skyvolta: cannot play in the terminal: %s\n", error.c_str());
    return 1;
  }
  return play(*terminal);
}
