// The browser front-end's pure parts: its key-downs as the PC's key text, which keys it keeps
// from the page, and the canvas bytes of a page.

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "frontends/web/browser_keys.h"
#include "frontends/web/canvas_pixels.h"
#include "platform/palette.h"

namespace skyvolta {
namespace {

using Kind = BrowserKeyOutcome::Kind;

// Modifiers, one letter each: s Shift, c Ctrl, a Alt, m Meta, r a repeat.
BrowserKey key(std::string_view code, std::string_view value, std::string_view mods = "") {
  BrowserKey k;
  k.code = code;
  k.key = value;
  k.shift = mods.find('s') != std::string_view::npos;
  k.ctrl = mods.find('c') != std::string_view::npos;
  k.alt = mods.find('a') != std::string_view::npos;
  k.meta = mods.find('m') != std::string_view::npos;
  k.repeat = mods.find('r') != std::string_view::npos;
  return k;
}

std::string show(const BrowserKeyOutcome& o) {
  std::string s = o.kind == Kind::kPress              ? "press"
                  : o.kind == Kind::kToggleFullscreen ? "fullscreen"
                                                      : "nothing";
  s += ":";
  for (char c : o.press.view()) s += " " + std::to_string(static_cast<unsigned char>(c));
  s += o.keepFromPage ? " kept" : " passed";
  return s;
}

TEST(WebKeys, KeyDownsGiveThePcKeyTextAndKeepOnlyTheGamesKeys) {
  struct Case {
    BrowserKey in;
    const char* want;
  };
  const Case cases[] = {
      // The game's keys, kept from the page.
      {key("Enter", "Enter"), "press: 13 kept"},
      {key("NumpadEnter", "Enter"), "press: 13 kept"},
      {key("Digit8", "8"), "press: 56 kept"},
      {key("Digit5", "5"), "press: 53 kept"},
      {key("KeyQ", "q"), "press: 113 kept"},
      {key("KeyQ", "Q", "s"), "press: 81 kept"},
      {key("ArrowUp", "ArrowUp"), "press: 56 kept"},
      {key("ArrowDown", "ArrowDown"), "press: 53 kept"},
      {key("F10", "F10", "a"), "press: 0 113 kept"},
      // The keypad by its place, whatever Num Lock says.
      {key("Numpad8", "8"), "press: 56 kept"},
      {key("Numpad8", "ArrowUp"), "press: 56 kept"},
      {key("Numpad5", "5"), "press: 53 kept"},
      {key("Numpad5", "Clear"), "press: 53 kept"},
      {key("Numpad4", "4"), "press: 52 kept"},
      {key("Numpad4", "ArrowLeft"), "press: 0 75 kept"},
      {key("Numpad7", "Home"), "press: 0 71 kept"},
      {key("NumpadDecimal", "."), "press: 46 kept"},
      {key("NumpadDecimal", "Delete"), "press: 0 83 kept"},
      // Other keys by what they type, in the user's layout: on AZERTY the A place types "q".
      {key("KeyA", "q"), "press: 113 kept"},
      {key("Digit1", "&"), "press: 38 kept"},
      {key("Space", " "), "press: 32 kept"},
      {key("KeyE", "\xC3\xA9"), "press: 130 kept"},        // é is 130 in code page 437
      {key("KeyE", "\xE2\x82\xAC", "ca"), "press: kept"},  // AltGr+E on Windows: €, not in 437
      {key("Quote", "Dead"), "press: passed"},
      {key("Escape", "Escape"), "press: 27 kept"},
      {key("Backspace", "Backspace"), "press: 8 kept"},
      {key("PageDown", "PageDown"), "press: 0 81 kept"},
      // Shift alone is a key for the title and the end screens; the browser may have it too.
      {key("ShiftLeft", "Shift"), "press: passed"},
      {key("ShiftLeft", "Shift", "sr"), "nothing: passed"},
      {key("ControlLeft", "Control", "c"), "press: passed"},
      // The browser's keys reach the game but stay the browser's.
      {key("F5", "F5"), "press: 0 63 passed"},
      {key("F12", "F12"), "press: 0 134 passed"},
      {key("F10", "F10"), "press: 0 68 passed"},
      {key("Tab", "Tab"), "press: 9 passed"},
      {key("KeyR", "r", "c"), "press: 18 passed"},
      {key("KeyL", "l", "c"), "press: 12 passed"},
      {key("ArrowLeft", "ArrowLeft", "a"), "press: 0 75 passed"},
      {key("KeyF", "f", "a"), "press: 0 33 passed"},
      {key("AudioVolumeUp", "AudioVolumeUp"), "press: passed"},
      // The logo key's shortcuts are the system's alone.
      {key("KeyQ", "q", "m"), "nothing: passed"},
      // F11 is the browser's fullscreen; Alt+Enter is the page's.
      {key("F11", "F11"), "nothing: passed"},
      {key("Enter", "Enter", "a"), "fullscreen: kept"},
      {key("Enter", "Enter", "ar"), "nothing: passed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.in.code) + " / " + std::string(c.in.key));
    EXPECT_EQ(show(browserKeyDown(c.in)), c.want);
  }
}

TEST(WebKeys, TheKeypadTellsNumLockByWhatItTypes) {
  EXPECT_TRUE(describeBrowserKey(key("Numpad2", "2")).numLock);
  EXPECT_FALSE(describeBrowserKey(key("Numpad2", "ArrowDown")).numLock);
  EXPECT_EQ(describeBrowserKey(key("Numpad2", "ArrowDown")).key, KeyEvent::Key::kKeypadDigit);
  EXPECT_EQ(describeBrowserKey(key("KeyZ", "z")).number, 25);
  EXPECT_EQ(describeBrowserKey(key("KeyZ", "Z", "s")).symbol, U'z');
}

TEST(WebKeys, ImageDataBytesAreRedGreenBlueAlpha) {
  std::array<std::uint8_t, kPageSize> page{};
  for (int i = 0; i < kPageSize; ++i)
    page[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 16);
  std::array<std::uint32_t, kPageSize> bytes{};
  pageToImageData(page.data(), bytes.data());
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t c = kPalette[static_cast<std::size_t>(i)];
    std::uint8_t b[4];
    std::memcpy(b, &bytes[static_cast<std::size_t>(i)], 4);
    EXPECT_EQ(b[0], (c >> 16) & 0xFF) << "red of colour " << i;
    EXPECT_EQ(b[1], (c >> 8) & 0xFF) << "green of colour " << i;
    EXPECT_EQ(b[2], c & 0xFF) << "blue of colour " << i;
    EXPECT_EQ(b[3], 0xFF) << "alpha of colour " << i;
  }
  EXPECT_EQ(bytes[4], bytes[4 + 16 * 100]);
}

}  // namespace
}  // namespace skyvolta
