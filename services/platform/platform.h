#pragma once

// The boundary between the machine services and a concrete machine (a window, a terminal, a
// scripted headless run). Everything else — pages, text, images, the key queue, ticks, pauses,
// random numbers — lives once in services/ and never in a back-end.

#include <cstdint>
#include <string_view>

namespace skyvolta {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kPageSize = kScreenWidth * kScreenHeight;

// A key press as the keyboard reports it: 0, 1 or 2 characters of key text. A press with no
// text (Shift or Ctrl alone) still counts as a press.
struct KeyPress {
  char chars[2] = {0, 0};
  std::uint8_t size = 0;

  static constexpr KeyPress text(char c) { return KeyPress{{c, 0}, 1}; }
  static constexpr KeyPress extended(std::uint8_t scanCode) {
    return KeyPress{{0, static_cast<char>(scanCode)}, 2};
  }
  static constexpr KeyPress noText() { return KeyPress{}; }

  constexpr std::string_view view() const { return {chars, size}; }
  constexpr bool empty() const { return size == 0; }
  friend constexpr bool operator==(const KeyPress& a, const KeyPress& b) {
    return a.view() == b.view();
  }
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Shows a 320 x 200 page of colour numbers (0 to 15) at once.
  virtual void present(const std::uint8_t* page) = 0;

  // Takes the oldest key press that arrived and has not been taken yet; false when none.
  virtual bool nextKeyPress(KeyPress& press) = 0;

  // A monotonic clock in nanoseconds.
  virtual std::int64_t now() = 0;

  // Blocks until the clock reaches `deadline` or a key press arrives, whichever is first.
  // Keeps the display responsive while it waits.
  virtual void waitUntil(std::int64_t deadline) = 0;

  // Local time of day in seconds since midnight.
  virtual double timeOfDay() = 0;

  // Gives the display back as it was before the program started. Called once, at the end.
  virtual void restoreDisplay() = 0;

  // Called at every keyboard poll of the game, before the key queue is read; a scripted
  // platform releases the keys it holds for that poll here.
  virtual void beforePoll() {}

  // Called when the program starts waiting for a new key press; keys that arrived before it
  // do not end that wait.
  virtual void keyWaitBegins() {}
};

}  // namespace skyvolta
