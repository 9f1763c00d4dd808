/*
 * Checks the two steps that turn keyboard input into PC key text, each against a table.
 * translateKeyDown judges a key-down from the key, its number, the symbol the layout prints and
 * the modifiers; for printable keys it only says that text will follow. textPresses then turns
 * such text from UTF-8 into presses of one code page character each. The small builders keep the
 * table rows short, and show() turns outcomes into strings that can be compared and printed.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontends/common/pc_keys.h"

namespace skyvolta {
namespace {

using Key = KeyEvent::Key;
using Kind = KeyOutcome::Kind;

// Modifier sets for the table, one letter each: s Shift, c Ctrl, a Alt, g AltGr, n Num Lock,
// r a repeat.
KeyEvent event(Key key, int number = 0, char32_t symbol = 0, std::string mods = "") {
  KeyEvent e;
  e.key = key;
  // What the number means depends on the key: 0 to 25 for a letter's place in the alphabet, the
  // digit itself for digit and keypad keys, and 1 for F1 and so on for function keys.
  e.number = number;
  e.symbol = symbol;
  // Each modifier is searched for on its own, so the order of the letters in mods is free: "cs"
  // and "sc" give the same event.
  e.shift = mods.find('s') != std::string::npos;
  e.ctrl = mods.find('c') != std::string::npos;
  e.alt = mods.find('a') != std::string::npos;
  e.altGr = mods.find('g') != std::string::npos;
  e.numLock = mods.find('n') != std::string::npos;
  e.repeat = mods.find('r') != std::string::npos;
  return e;
}

KeyEvent letter(char c, std::string mods = "") {
  // Both the key's place and its symbol come from c, which must be a lowercase letter. Layouts
  // where the two differ, such as AZERTY, need event() with each given by hand.
  return event(Key::kLetter, c - 'a', static_cast<char32_t>(c), std::move(mods));
}

KeyOutcome text(char c) {
  return {Kind::kPress, KeyPress::text(c)};
}
KeyOutcome ext(int code) {
  return {Kind::kPress, KeyPress::extended(static_cast<std::uint8_t>(code))};
}
KeyOutcome bare() {
  // This is still a press, which the game receives with empty text; kNothing below means that no
  // press is made at all.
  return {Kind::kPress, KeyPress::noText()};
}
const KeyOutcome kFromText{Kind::kPressFromText, {}};
const KeyOutcome kFullscreen{Kind::kToggleFullscreen, {}};
const KeyOutcome kNothing{Kind::kNothing, {}};

std::string show(const KeyOutcome& o) {
  // The characters are written as numbers because extended keys begin with a zero character and
  // others are control codes. The unsigned cast keeps codes above 127 positive where char is
  // signed: F12 ends in "0 134", not "0 -122".
  std::string s = std::to_string(static_cast<int>(o.kind)) + ":";
  for (char c : o.press.view()) s += " " + std::to_string(static_cast<unsigned char>(c));
  return s;
}

// A repeat changes the outcome for modifiers and for the fullscreen keys, which then give nothing,
// so that holding them does not act again and again. A held Enter or arrow goes on giving presses.
TEST(KeysTest, KeyDownsGiveThePcKeyText) {
  struct Case {
    const char* name;
    KeyEvent in;
    // The keypad digits 8 and 5 give the same text whether Num Lock is on or off, matching the up
    // and down arrows. The other keypad keys listed without Num Lock give the code of the cursor
    // or editing key they double as.
    KeyOutcome want;
  };
  // F1 to F10 fit a base chosen by the modifier: 59 plain, 84 with Shift, 94 with Ctrl and 104
  // with Alt, so Alt+F10 is 104 + 9 = 113. Alt is judged first, hence 105 for F2 with all three
  // held. Ctrl with a letter gives its place in the alphabet, from the symbol if that is a Latin
  // letter and otherwise from the number: U+0441 on the C key gives 2 + 1 = 3.
  const Case cases[] = {
      // Printable keys wait for the layout's text, also with Shift or AltGr.
      {"q", letter('q'), kFromText},
      {"Shift+q", letter('q', "s"), kFromText},
      {"AltGr+q types", letter('q', "g"), kFromText},
      {"digit 8", event(Key::kDigit, 8, U'8'), kFromText},
      {"space", event(Key::kOther, 0, U' '), kFromText},
      {"Enter", event(Key::kEnter), text(13)},
      {"keypad Enter", event(Key::kKeypadEnter), text(13)},
      {"Ctrl+Enter still fires", event(Key::kEnter, 0, 0, "c"), text(13)},
      {"held Enter repeats", event(Key::kEnter, 0, 0, "r"), text(13)},
      {"Esc", event(Key::kEscape), text(27)},
      {"Backspace", event(Key::kBackspace), text(8)},
      {"Tab", event(Key::kTab), text(9)},
      {"Ctrl+A", letter('a', "c"), text(1)},
      {"Ctrl+C does not stop", letter('c', "c"), text(3)},
      {"Ctrl+Z", letter('z', "c"), text(26)},
      {"Ctrl+Shift+C", letter('c', "cs"), text(3)},
      // On AZERTY the key in the Q position prints 'a': Ctrl follows the layout.
      {"Ctrl+layout letter", event(Key::kLetter, 'q' - 'a', U'a', "c"), text(1)},
      {"Ctrl+non-Latin layout", event(Key::kLetter, 'c' - 'a', U'\u0441', "c"), text(3)},
      {"Ctrl+digit", event(Key::kDigit, 1, U'1', "c"), bare()},
      {"Ctrl+punctuation", event(Key::kOther, 0, U',', "c"), bare()},
      {"keypad 8 with Num Lock", event(Key::kKeypadDigit, 8, 0, "n"), text('8')},
      {"keypad 8 without Num Lock", event(Key::kKeypadDigit, 8), text('8')},
      {"keypad 5 with Num Lock", event(Key::kKeypadDigit, 5, 0, "n"), text('5')},
      {"keypad 5 without Num Lock", event(Key::kKeypadDigit, 5), text('5')},
      {"keypad 3 with Num Lock", event(Key::kKeypadDigit, 3, 0, "n"), text('3')},
      {"keypad 7 is Home without Num Lock", event(Key::kKeypadDigit, 7), ext(71)},
      {"keypad 4 is Left without Num Lock", event(Key::kKeypadDigit, 4), ext(75)},
      {"keypad 0 is Insert without Num Lock", event(Key::kKeypadDigit, 0), ext(82)},
      {"keypad period with Num Lock", event(Key::kKeypadPeriod, 0, 0, "n"), text('.')},
      {"keypad period is Delete", event(Key::kKeypadPeriod), ext(83)},
      {"up arrow", event(Key::kUp), text('8')},
      {"down arrow", event(Key::kDown), text('5')},
      {"held down arrow", event(Key::kDown, 0, 0, "r"), text('5')},
      {"F1", event(Key::kFunction, 1), ext(59)},
      {"F10", event(Key::kFunction, 10), ext(68)},
      {"F12", event(Key::kFunction, 12), ext(134)},
      {"Shift+F1", event(Key::kFunction, 1, 0, "s"), ext(84)},
      {"Shift+F10", event(Key::kFunction, 10, 0, "s"), ext(93)},
      {"Ctrl+F1", event(Key::kFunction, 1, 0, "c"), ext(94)},
      {"Ctrl+F10", event(Key::kFunction, 10, 0, "c"), ext(103)},
      {"Alt+F1", event(Key::kFunction, 1, 0, "a"), ext(104)},
      {"Alt+F10 quits", event(Key::kFunction, 10, 0, "a"), ext(113)},
      {"Alt wins over Ctrl and Shift", event(Key::kFunction, 2, 0, "acs"), ext(105)},
      {"Shift+F12", event(Key::kFunction, 12, 0, "s"), ext(136)},
      {"Home", event(Key::kHome), ext(71)},
      {"PgUp", event(Key::kPageUp), ext(73)},
      {"Left", event(Key::kLeft), ext(75)},
      {"Right", event(Key::kRight), ext(77)},
      {"End", event(Key::kEnd), ext(79)},
      {"PgDn", event(Key::kPageDown), ext(81)},
      {"Insert", event(Key::kInsert), ext(82)},
      {"Delete", event(Key::kDelete), ext(83)},
      {"Alt+Q", letter('q', "a"), ext(16)},
      {"Alt+P", letter('p', "a"), ext(25)},
      {"Alt+A", letter('a', "a"), ext(30)},
      {"Alt+L", letter('l', "a"), ext(38)},
      {"Alt+Z", letter('z', "a"), ext(44)},
      {"Alt+M", letter('m', "a"), ext(50)},
      // The scan code belongs to the key's place, whatever the layout prints on it.
      {"Alt+key in the Q place on AZERTY", event(Key::kLetter, 'q' - 'a', U'a', "a"), ext(16)},
      {"Alt+1", event(Key::kDigit, 1, U'1', "a"), ext(120)},
      {"Alt+9", event(Key::kDigit, 9, U'9', "a"), ext(128)},
      {"Alt+0", event(Key::kDigit, 0, U'0', "a"), ext(129)},
      {"Alt+punctuation", event(Key::kOther, 0, U',', "a"), bare()},
      {"Shift alone", event(Key::kModifier), bare()},
      {"Ctrl alone", event(Key::kModifier, 0, 0, "c"), bare()},
      {"held Shift says nothing new", event(Key::kModifier, 0, 0, "sr"), kNothing},
      {"a key the PC lacks", event(Key::kFunction, 13), bare()},
      {"Alt+Enter", event(Key::kEnter, 0, 0, "a"), kFullscreen},
      {"Alt+keypad Enter", event(Key::kKeypadEnter, 0, 0, "a"), kFullscreen},
      {"AltGr+Enter", event(Key::kEnter, 0, 0, "g"), kFullscreen},
      {"F11", event(Key::kFunction, 11), kFullscreen},
      {"Shift+F11", event(Key::kFunction, 11, 0, "s"), kFullscreen},
      {"held Alt+Enter toggles once", event(Key::kEnter, 0, 0, "ar"), kNothing},
      {"held F11 toggles once", event(Key::kFunction, 11, 0, "r"), kNothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(translateKeyDown(c.in)), show(c.want)) << c.name;
  }
}

TEST(KeysTest, TypedTextBecomesCodePageCharacters) {
  struct Case {
    const char* name;
    std::string utf8;
    std::string want;  // one key text character per press
  };
  // The wanted strings hold code page bytes, not UTF-8: C3 A9 goes in as two bytes and comes out
  // as the single byte 82 hex, which is 130. Whatever cannot be converted gives no press, and the
  // characters around it must survive, as the x after a lone C3 does.
  const Case cases[] = {
      {"ASCII", "q", "q"},
      {"shifted digit", "*", "*"},
      {"several characters", "ab", "ab"},
      {"e acute is 130", "\xC3\xA9", "\x82"},
      {"German sharp s is 225", "\xC3\x9F", "\xE1"},
      {"pound sign is 156", "\xC2\xA3", "\x9C"},
      {"full block is 219", "\xE2\x96\x88", "\xDB"},
      {"no-break space is 255", "\xC2\xA0", "\xFF"},
      {"euro sign is not on the code page", "\xE2\x82\xAC", ""},
      {"an emoji neither", "\xF0\x9F\x98\x80", ""},
      {"control characters are not text", "\x7F\x01", ""},
      {"a broken sequence is skipped", "\xC3x", "x"},
      {"a cut-off sequence is skipped", "a\xE2\x96", "a"},
  };
  for (const Case& c : cases) {
    std::string got;
    for (const KeyPress& p : textPresses(c.utf8)) {
      // An extended key would have two characters, and reading only the first would hide that; a
      // press without text would have none to read. With the size fixed at 1, the length of got is
      // also the number of presses.
      ASSERT_EQ(p.size, 1) << c.name;
      got += p.chars[0];
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
}

}  // namespace
}  // namespace skyvolta
