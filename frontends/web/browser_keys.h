#pragma once

// Turning a browser's key-down into the PC's key text. A web page learns two things about a key:
// where it is (KeyboardEvent.code, "KeyQ", "Numpad8") and what it types in the user's layout
// (KeyboardEvent.key, "q", "Q", "Enter", "ArrowUp", "Dead"). The keypad is read by its place,
// whatever Num Lock says; every other key by what it types, through the same PC key-text table
// as the window (frontends/common/pc_keys.h). Pure, so the native tests check it.

#include <string_view>

#include "frontends/common/pc_keys.h"
#include "platform/platform.h"

namespace skyvolta {

struct BrowserKey {
  std::string_view code;  // KeyboardEvent.code; may be empty
  std::string_view key;   // KeyboardEvent.key, UTF-8
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool repeat = false;
};

struct BrowserKeyOutcome {
  enum class Kind : std::uint8_t {
    kPress,             // `press` goes to the game
    kToggleFullscreen,  // the page goes fullscreen or back; the game sees nothing
    kNothing,
  };
  Kind kind = Kind::kNothing;
  KeyPress press;
  // Whether the page keeps the key from the browser (preventDefault): only keys the game takes
  // and the browser has no use for, so that the arrows do not scroll while F5, F11, F12, Tab
  // and the browser's shortcuts with Ctrl, Alt or the logo key still work.
  bool keepFromPage = false;
};

// The key as the PC key-text table sees it.
KeyEvent describeBrowserKey(const BrowserKey& key);

// What a key-down does: the key press for the game (its text complete: the browser tells the
// character with the key-down itself), a fullscreen toggle, or nothing.
BrowserKeyOutcome browserKeyDown(const BrowserKey& key);

}  // namespace skyvolta
