#pragma once

// The boundary between the machine services and a front-end: a window, a terminal, a web page or
// a scripted headless run. Everything the game sees (pages, text, images, the key queue, ticks,
// pauses, random numbers) is written once in services/ over this interface; a front-end only
// shows pages, hands over key presses and keeps the clocks.
//
// This header is the whole contract. It includes nothing of the project and names no type of a
// window system, a terminal or a browser.

#include <cstdint>
#include <string_view>

namespace skyvolta {

inline constexpr int kScreenWidth = 320;
inline constexpr int kScreenHeight = 200;
inline constexpr int kPageSize = kScreenWidth * kScreenHeight;

inline constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
inline constexpr std::int64_t kNanosecondsPerDay = 86'400 * kNanosecondsPerSecond;

// A key press as the keyboard reports it: its key text of 0, 1 or 2 characters. One character
// for a key with a character code (Enter is 13); the character 0 and the scan code for a key
// without one (Alt+F10 is 0, 113). A press with no text (Shift or Ctrl alone) still counts as a
// press, and an empty KeyPress is also the key text of a poll that found no key.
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

// The end of the program, as an exception: the services throw it once the display is given
// back, and a front-end throws it from waitUntil() or pumpInput() when the player leaves from
// outside the game (the window closed, a stop signal). runProgram() catches it. Code between
// the services and a front-end must let it pass: no catch (...) that swallows it.
struct ProgramEnd {
  int status = 0;
};

class Platform {
 public:
  // What ends a wait besides its deadline.
  enum class Wake : std::uint8_t {
    kAtDeadline,            // only the deadline: frame pacing and rests
    kAtDeadlineOrKeyPress,  // also a key press becoming ready: the wait for a key
  };

  virtual ~Platform() = default;

  // Shows a 320 x 200 page of colour numbers (0 to 15). Never blocks: the page is copied or
  // converted before the call returns (the pointer is not valid after it), and a front-end whose
  // display takes pictures more slowly may show only the newest page when it can. Never throws.
  virtual void present(const std::uint8_t* page) = 0;

  // Takes the oldest key press that is ready and has not been taken yet; false when none. Never
  // blocks, never throws.
  virtual bool nextKeyPress(KeyPress& press) = 0;

  // A monotonic clock in nanoseconds.
  virtual std::int64_t now() = 0;

  // The only call that may block or yield to an event loop. Returns once now() has reached
  // `deadline`; with kAtDeadlineOrKeyPress it may return as soon as a key press is ready. A
  // deadline already past returns at once, after the front-end has handled what is waiting
  // (a browser shows a picture only when the program yields, so a late frame still yields).
  // The services call it exactly once per copyPage(). Keeps the display responsive meanwhile.
  // May throw ProgramEnd.
  virtual void waitUntil(std::int64_t deadline, Wake wake) = 0;

  // Local time of day in nanoseconds since midnight, 0 to below kNanosecondsPerDay. Whole
  // numbers, so that the hundredths the game is seeded with are never lost to rounding.
  virtual std::int64_t timeOfDay() = 0;

  // Gives the display back as it was before the program started. Called once, at the end.
  // Never throws.
  virtual void restoreDisplay() = 0;

  // Takes in what has arrived from outside; called at every keyboard poll of the game, before
  // the key queue is read. A window handles its events here, a scripted machine releases the
  // keys it holds for that poll. May throw ProgramEnd.
  virtual void pumpInput() {}

  // Scripting hook, for machines that replay keys: called when the program starts waiting for a
  // new key press (the title's wait). A live front-end has nothing to do here.
  virtual void keyWaitBegins() {}
};

}  // namespace skyvolta
