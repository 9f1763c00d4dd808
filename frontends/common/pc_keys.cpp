#include "frontends/common/pc_keys.h"

#include <array>

namespace skyvolta {
namespace {

using Key = KeyEvent::Key;
using Kind = KeyOutcome::Kind;

// The PC keyboard's scan codes of the letter keys, A to Z.
constexpr std::array<std::uint8_t, 26> kLetterScanCodes = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

// Code page 437 from 128 up, as Unicode.
constexpr std::array<char16_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

KeyOutcome press(KeyPress p) {
  return {Kind::kPress, p};
}
KeyOutcome extended(int code) {
  return press(KeyPress::extended(static_cast<std::uint8_t>(code)));
}
KeyOutcome character(char c) {
  return press(KeyPress::text(c));
}
KeyOutcome noText() {
  return press(KeyPress::noText());
}

// F1-F10 count up from 59, their Shift, Ctrl and Alt forms from 84, 94 and 104; F11 and F12
// were added later and have their own run.
KeyOutcome functionKey(const KeyEvent& e) {
  if (e.number <= 10) {
    const int base = e.alt ? 104 : e.ctrl ? 94 : e.shift ? 84 : 59;
    return extended(base + e.number - 1);
  }
  const int base = e.alt ? 139 : e.ctrl ? 137 : e.shift ? 135 : 133;
  return extended(base + e.number - 11);
}

// The grey keys, and the keypad's when Num Lock is off. The arrows up and down stand in for the
// keypad's 8 and 5, so that a keyboard without a keypad can steer.
std::optional<KeyOutcome> navigationKey(Key key) {
  switch (key) {
    case Key::kUp:
      return character('8');
    case Key::kDown:
      return character('5');
    case Key::kHome:
      return extended(71);
    case Key::kPageUp:
      return extended(73);
    case Key::kLeft:
      return extended(75);
    case Key::kRight:
      return extended(77);
    case Key::kEnd:
      return extended(79);
    case Key::kPageDown:
      return extended(81);
    case Key::kInsert:
      return extended(82);
    case Key::kDelete:
      return extended(83);
    default:
      return std::nullopt;
  }
}

KeyOutcome keypadKey(const KeyEvent& e) {
  // 8 and 5 are the game's up and down whatever Num Lock says.
  if (e.key == Key::kKeypadDigit && (e.number == 8 || e.number == 5)) {
    return character(static_cast<char>('0' + e.number));
  }
  if (e.numLock) {
    return character(e.key == Key::kKeypadPeriod ? '.' : static_cast<char>('0' + e.number));
  }
  // Without Num Lock the keypad is the grey keys printed on it (its 5 and 8 are handled above).
  static constexpr std::array<Key, 10> kUnlocked = {
      Key::kInsert, Key::kEnd,   Key::kDown, Key::kPageDown, Key::kLeft,
      Key::kOther,  Key::kRight, Key::kHome, Key::kUp,       Key::kPageUp,
  };
  const Key grey =
      e.key == Key::kKeypadPeriod ? Key::kDelete : kUnlocked[static_cast<std::size_t>(e.number)];
  if (auto nav = navigationKey(grey)) return *nav;
  return noText();
}

}  // namespace

KeyOutcome translateKeyDown(const KeyEvent& e) {
  const bool enter = e.key == Key::kEnter || e.key == Key::kKeypadEnter;
  if (e.fullscreenKeys &&
      ((enter && (e.alt || e.altGr)) || (e.key == Key::kFunction && e.number == 11))) {
    // Held down, the toggle would flicker between the two modes.
    return e.repeat ? KeyOutcome{} : KeyOutcome{Kind::kToggleFullscreen, {}};
  }
  if (enter) return character(13);
  if (auto nav = navigationKey(e.key)) return *nav;

  switch (e.key) {
    case Key::kModifier:
      // A held modifier says nothing new; its first press alone still counts.
      return e.repeat ? KeyOutcome{} : noText();
    case Key::kEscape:
      return character(27);
    case Key::kBackspace:
      return character(8);
    case Key::kTab:
      return character(9);
    case Key::kFunction:
      if (e.number >= 1 && e.number <= 12) return functionKey(e);
      return noText();
    case Key::kKeypadDigit:
    case Key::kKeypadPeriod:
      return keypadKey(e);
    default:
      break;
  }

  // Letters, digits and the other printable keys.
  if (e.alt) {
    if (e.key == Key::kLetter)
      return extended(kLetterScanCodes[static_cast<std::size_t>(e.number)]);
    if (e.key == Key::kDigit) return extended(e.number == 0 ? 129 : 119 + e.number);
    return noText();
  }
  if (e.ctrl) {
    if (e.symbol >= U'a' && e.symbol <= U'z')
      return character(static_cast<char>(e.symbol - U'a' + 1));
    // A layout without Latin letters: the key's position decides.
    if (e.key == Key::kLetter) return character(static_cast<char>(e.number + 1));
    return noText();
  }
  return {Kind::kPressFromText, {}};
}

std::optional<char> cp437FromCodePoint(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<char>(cp);
  for (std::size_t i = 0; i < kCp437High.size(); ++i) {
    if (kCp437High[i] == cp) return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
}

std::vector<KeyPress> textPresses(std::string_view utf8) {
  std::vector<KeyPress> presses;
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80         ? 1
                       : lead >> 5 == 0x6  ? 2
                       : lead >> 4 == 0xE  ? 3
                       : lead >> 3 == 0x1E ? 4
                                           : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > utf8.size()) {
      ++i;  // not UTF-8: skip the byte
      continue;
    }
    char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]);
      valid = valid && (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    i += valid ? static_cast<std::size_t>(length) : 1;
    if (!valid) continue;
    if (auto c = cp437FromCodePoint(cp)) presses.push_back(KeyPress::text(*c));
  }
  return presses;
}

}  // namespace skyvolta
