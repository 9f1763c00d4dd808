#include "frontends/web/browser_keys.h"

#include <array>
#include <utility>
#include <vector>

namespace skyvolta {
namespace {

using Key = KeyEvent::Key;
using Kind = BrowserKeyOutcome::Kind;

// The code point of a key value that is one character; 0 for a named key ("Enter", "Dead") or
// anything that is not exactly one well-formed UTF-8 character.
char32_t singleCharacter(std::string_view utf8) {
  if (utf8.empty()) return 0;
  const auto lead = static_cast<unsigned char>(utf8[0]);
  const std::size_t length = lead < 0x80           ? 1
                             : (lead >> 5) == 0x6  ? 2
                             : (lead >> 4) == 0xE  ? 3
                             : (lead >> 3) == 0x1E ? 4
                                                   : 0;
  if (length == 0 || utf8.size() != length) return 0;
  char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(utf8[i]);
    if ((next & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (next & 0x3F);
  }
  return cp;
}

// "Digit7" -> 7, "Numpad7" -> 7 for `prefix` "Digit" or "Numpad"; -1 when it is not one.
int digitAfter(std::string_view code, std::string_view prefix) {
  if (code.size() != prefix.size() + 1 || code.substr(0, prefix.size()) != prefix) return -1;
  const char c = code.back();
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// The keys the browser names in KeyboardEvent.key that the PC table knows.
constexpr std::array<std::pair<std::string_view, Key>, 34> kNamedKeys = {{
    {"Enter", Key::kEnter},
    {"Escape", Key::kEscape},
    {"Esc", Key::kEscape},
    {"Backspace", Key::kBackspace},
    {"Tab", Key::kTab},
    {"ArrowUp", Key::kUp},
    {"Up", Key::kUp},
    {"ArrowDown", Key::kDown},
    {"Down", Key::kDown},
    {"ArrowLeft", Key::kLeft},
    {"Left", Key::kLeft},
    {"ArrowRight", Key::kRight},
    {"Right", Key::kRight},
    {"Home", Key::kHome},
    {"End", Key::kEnd},
    {"PageUp", Key::kPageUp},
    {"PageDown", Key::kPageDown},
    {"Insert", Key::kInsert},
    {"Delete", Key::kDelete},
    {"Del", Key::kDelete},
    {"Shift", Key::kModifier},
    {"Control", Key::kModifier},
    {"Alt", Key::kModifier},
    {"AltGraph", Key::kModifier},
    {"Meta", Key::kModifier},
    {"OS", Key::kModifier},
    {"Super", Key::kModifier},
    {"Hyper", Key::kModifier},
    {"CapsLock", Key::kModifier},
    {"NumLock", Key::kModifier},
    {"ScrollLock", Key::kModifier},
    {"Fn", Key::kModifier},
    {"FnLock", Key::kModifier},
    {"Symbol", Key::kModifier},
}};

// F1 to F12 by name; 0 for anything else.
int functionNumber(std::string_view name) {
  if (name.size() < 2 || name.size() > 3 || name[0] != 'F') return 0;
  int n = 0;
  for (const char c : name.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

// Keys the page has no use of its own for, beyond scrolling.
bool pageMayLoseIt(const KeyEvent& e) {
  switch (e.key) {
    case Key::kFunction:  // F5, F11, F12...: the browser's
    case Key::kTab:       // moves the focus on
    case Key::kModifier:
      return false;
    default:
      return true;
  }
}

}  // namespace

KeyEvent describeBrowserKey(const BrowserKey& k) {
  KeyEvent e;
  e.shift = k.shift;
  e.ctrl = k.ctrl;
  e.alt = k.alt;
  e.repeat = k.repeat;
  const char32_t typed = singleCharacter(k.key);
  // Windows reports AltGr as Ctrl and Alt together; with a character typed, it is AltGr.
  if (k.ctrl && k.alt && typed >= 0x20 && typed != 0x7F) {
    e.ctrl = e.alt = false;
    e.altGr = true;
  }
  if (typed >= U'A' && typed <= U'Z') {
    e.symbol = typed - U'A' + U'a';
  } else if (typed >= 0x20 && typed != 0x7F) {
    e.symbol = typed;
  }

  // The keypad by its place: Numpad8 is up whether it types "8" or says "ArrowUp".
  if (const int n = digitAfter(k.code, "Numpad"); n >= 0) {
    e.key = Key::kKeypadDigit;
    e.number = n;
    e.numLock = typed >= U'0' && typed <= U'9';
    return e;
  }
  if (k.code == "NumpadDecimal") {
    e.key = Key::kKeypadPeriod;
    e.numLock = typed != 0;  // "." or "," by the locale; "Delete" without Num Lock
    return e;
  }
  if (k.code == "NumpadEnter") {
    e.key = Key::kKeypadEnter;
    return e;
  }

  // The rest by what the key says.
  for (const auto& [name, key] : kNamedKeys) {
    if (k.key == name) {
      e.key = key;
      return e;
    }
  }
  if (const int f = functionNumber(k.key); f != 0) {
    e.key = Key::kFunction;
    e.number = f;
    return e;
  }
  // A printable key: its place matters only for Alt (the PC's scan codes) and for Ctrl on a
  // layout without Latin letters.
  if (k.code.size() == 4 && k.code.substr(0, 3) == "Key" && k.code[3] >= 'A' && k.code[3] <= 'Z') {
    e.key = Key::kLetter;
    e.number = k.code[3] - 'A';
  } else if (const int d = digitAfter(k.code, "Digit"); d >= 0) {
    e.key = Key::kDigit;
    e.number = d;
  } else {
    e.key = Key::kOther;
  }
  return e;
}

BrowserKeyOutcome browserKeyDown(const BrowserKey& k) {
  BrowserKeyOutcome out;
  // The logo key (Cmd on a Mac) is the browser's and the system's.
  if (k.meta) return out;
  const KeyEvent e = describeBrowserKey(k);
  const KeyOutcome pc = translateKeyDown(e);
  switch (pc.kind) {
    case KeyOutcome::Kind::kNothing:
      return out;
    case KeyOutcome::Kind::kToggleFullscreen:
      // F11 is the browser's own fullscreen; Alt+Enter is the page's.
      if (e.key == Key::kFunction) return out;
      out.kind = Kind::kToggleFullscreen;
      out.keepFromPage = true;
      return out;
    case KeyOutcome::Kind::kPress:
      out.press = pc.press;
      break;
    case KeyOutcome::Kind::kPressFromText: {
      // The browser gives the character with the key-down; a dead key or a character the code
      // page lacks is a press without text, as in the window.
      const char32_t typed = singleCharacter(k.key);
      const std::vector<KeyPress> text = typed == 0 ? std::vector<KeyPress>{} : textPresses(k.key);
      out.press = text.empty() ? KeyPress::noText() : text.front();
      // A named key the table does not know (a media key, "Dead", "Unidentified") still counts
      // as a key for the title and the end screens, but stays the browser's.
      out.kind = Kind::kPress;
      out.keepFromPage = typed != 0 && !e.ctrl && !e.alt;
      return out;
    }
  }
  out.kind = Kind::kPress;
  const bool altF10 = e.alt && e.key == Key::kFunction && e.number == 10;
  out.keepFromPage = altF10 || (!e.ctrl && !e.alt && pageMayLoseIt(e));
  return out;
}

}  // namespace skyvolta
