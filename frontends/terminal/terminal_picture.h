#pragma once

// One way of showing the page on a terminal: cells of text, sixel graphics, or the kitty
// graphics protocol. Each turns pages into the bytes to send, and remembers what it sent so
// that the next picture need carry only what changed.

#include <cstdint>
#include <string>

#include "frontends/terminal/terminal_screen.h"

namespace skyvolta {

class TerminalPicture {
 public:
  virtual ~TerminalPicture() = default;
  // Lays the picture out on a screen; the next draw() draws it whole.
  virtual void setScreen(const TerminalScreen& screen) = 0;
  // The terminal's screen was cleared: the next draw() draws the picture whole.
  virtual void invalidate() = 0;
  // Appends to `out` what turns the picture shown last into `page` (320 x 200 colour numbers).
  virtual void draw(const std::uint8_t* page, std::string& out) = 0;
  // What takes the picture away as the terminal is given back (images it keeps), or nothing.
  virtual std::string farewell() const { return {}; }
};

}  // namespace skyvolta
