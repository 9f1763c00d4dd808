#pragma once

// The terminal front-end: the game on the text terminal of standard input and output, raw and on
// its alternate screen. The page is shown as the terminal allows (kitty graphics, sixel, or
// cells), at most 30 pictures a second and never waiting on the terminal; the keyboard gives the
// window's key text. Ctrl+C, SIGINT, SIGTERM, SIGHUP and a closed terminal end the program with
// status 0; Ctrl+Z suspends it. Every way out leaves the terminal as it was.

#include <termios.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/command_line.h"
#include "frontends/common/pending_keys.h"
#include "frontends/terminal/cell_picture.h"
#include "frontends/terminal/key_decoder.h"
#include "frontends/terminal/terminal_probe.h"
#include "platform/platform.h"

namespace skyvolta {

class TerminalPlatform final : public Platform {
 public:
  // At most this many pictures a second go to the terminal.
  static constexpr std::int64_t kPicturesPerSecond = 30;
  // How long the terminal has to answer the questions at the start.
  static constexpr std::int64_t kProbeNanoseconds = 250'000'000;

  // Whether standard input and output are both a terminal.
  static bool available();
  // Takes the terminal and shows the picture asked for (or the best it can), the page's text in
  // `font`; or returns null with the reason in `error`.
  static std::unique_ptr<TerminalPlatform> open(CommandLine::Picture picture, const Font* font,
                                                std::string& error);
  ~TerminalPlatform() override;

  void present(const std::uint8_t* page) override;
  bool nextKeyPress(KeyPress& press) override { return keys_.take(press); }
  std::int64_t now() override;
  void waitUntil(std::int64_t deadline, Wake wake) override;
  std::int64_t timeOfDay() override;
  void restoreDisplay() override;
  void pumpInput() override;

  // The picture chosen, for those who ask.
  CommandLine::Picture picture() const { return picture_; }

 private:
  TerminalPlatform() = default;
  bool start(CommandLine::Picture asked, const Font* font, std::string& error);
  // Asks the terminal what it can do and waits a moment for the answers.
  void probe();
  // Makes the terminal raw, on its alternate screen, with the cursor hidden.
  void takeTerminal();
  // Gives the terminal back as it was: its settings, its main screen, the cursor, its keyboard.
  void giveTerminalBack();
  // What gives the terminal back, as the fatal signals also send it.
  std::string leaveBytes() const;
  void arm();
  // Writes everything, waiting a bounded time for a terminal that is slow to take it.
  void writeNow(std::string_view bytes);
  void suspend();
  void readScreen();
  // Takes in keys and signals; sends what is owed when `draw` is set. May throw ProgramEnd.
  void service(bool draw);
  void readInput();
  void handle(const TerminalEvent& event);
  void drawPicture(std::int64_t now);
  void flush();
  [[noreturn]] void endNow();

  int in_ = 0;    // standard input
  int out_ = -1;  // the terminal, opened on its own so that it can be written without waiting
  bool ownOut_ = false;
  int outFlags_ = -1;  // standard output's flags, when it had to be made non-blocking itself
  termios saved_{};
  bool taken_ = false;  // the terminal is raw, on the alternate screen, ours
  bool gone_ = false;   // the terminal went away
  TerminalAnswers answers_;
  CommandLine::Picture picture_ = CommandLine::Picture::kCells;
  std::unique_ptr<TerminalPicture> encoder_;
  TerminalScreen screen_;
  bool fits_ = false;      // the screen has room for the picture
  bool wholeOwed_ = true;  // the screen must be cleared and drawn again
  bool pageOwed_ = false;  // a page came that was not sent yet
  std::int64_t nextPicture_ = 0;
  std::string sending_;   // the picture being written
  std::size_t sent_ = 0;  // how much of it the terminal has taken
  KeyDecoder decoder_;
  PendingKeys keys_;
  std::vector<TerminalEvent> events_;
  std::array<std::uint8_t, kPageSize> page_{};  // the newest page shown
};

}  // namespace skyvolta
