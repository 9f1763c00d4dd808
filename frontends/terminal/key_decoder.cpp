#include "frontends/terminal/key_decoder.h"

#include <array>
#include <limits>
#include <optional>

namespace skyvolta {
namespace {

using Key = KeyEvent::Key;

constexpr unsigned char kEsc = 0x1B;
constexpr KeyPress kEscapeKey = KeyPress::text(27);

unsigned char byteAt(std::string_view s, std::size_t i) {
  return static_cast<unsigned char>(s[i]);
}

// --- Where one item ends ----------------------------------------------------------------------

enum class Shape : std::uint8_t { kIncomplete, kItem, kBroken };

struct Extent {
  Shape shape = Shape::kIncomplete;
  std::size_t length = 0;  // the bytes the item (or the broken start) takes
};

std::size_t utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;  // a continuation byte, or a lead no character starts with
}

// One character, ASCII or UTF-8.
Extent scanCharacter(std::string_view s) {
  const std::size_t length = utf8Length(byteAt(s, 0));
  if (length == 0) return {Shape::kBroken, 1};
  for (std::size_t i = 1; i < length && i < s.size(); ++i) {
    if ((byteAt(s, i) & 0xC0) != 0x80) return {Shape::kBroken, 1};
  }
  if (s.size() < length) return {};
  return {Shape::kItem, length};
}

// ESC [, parameters, intermediates and a final byte; or the Linux console's ESC [ [ letter.
Extent scanCsi(std::string_view s) {
  if (s.size() < 3) return {};
  if (s[2] == '[') {
    if (s.size() < 4) return {};
    return s[3] >= 'A' && s[3] <= 'E' ? Extent{Shape::kItem, 4} : Extent{Shape::kBroken, 3};
  }
  std::size_t i = 2;
  while (i < s.size() && byteAt(s, i) >= 0x30 && byteAt(s, i) <= 0x3F) ++i;
  while (i < s.size() && byteAt(s, i) >= 0x20 && byteAt(s, i) <= 0x2F) ++i;
  if (i == s.size()) return {};
  const unsigned char final = byteAt(s, i);
  return final >= 0x40 && final <= 0x7E ? Extent{Shape::kItem, i + 1} : Extent{Shape::kBroken, i};
}

// A control string (ESC P, ESC _, ESC ], ESC X, ESC ^) up to its terminator. A byte that cancels
// it, or an Esc that does not terminate it, breaks it there.
Extent scanString(std::string_view s) {
  for (std::size_t i = 2; i < s.size(); ++i) {
    const unsigned char c = byteAt(s, i);
    if (c == 0x07) return {Shape::kItem, i + 1};
    if (c == 0x18 || c == 0x1A) return {Shape::kBroken, i + 1};
    if (c == kEsc) {
      if (i + 1 == s.size()) return {};
      return s[i + 1] == '\\' ? Extent{Shape::kItem, i + 2} : Extent{Shape::kBroken, i};
    }
  }
  return {};
}

Extent scanItem(std::string_view s) {
  if (byteAt(s, 0) != kEsc) return scanCharacter(s);
  if (s.size() < 2) return {};
  const unsigned char c = byteAt(s, 1);
  switch (c) {
    case '[':
      return scanCsi(s);
    case 'O':
      if (s.size() < 3) return {};
      return byteAt(s, 2) >= 0x40 && byteAt(s, 2) <= 0x7E ? Extent{Shape::kItem, 3}
                                                          : Extent{Shape::kBroken, 2};
    case 'P':
    case '_':
    case ']':
    case 'X':
    case '^':
      return scanString(s);
    case kEsc:
      return {Shape::kItem, 1};  // an Esc alone, and the next one begins anew
    default:
      break;
  }
  // Alt and a character; an Esc before a byte that no character starts with is the Esc alone.
  const Extent rest = scanCharacter(s.substr(1));
  if (rest.shape == Shape::kIncomplete) return {};
  if (rest.shape == Shape::kBroken) return {Shape::kItem, 1};
  return {Shape::kItem, 1 + rest.length};
}

// An item longer than the longest there is, counted from its start, is broken there; so where a
// read ends makes no difference.
Extent scan(std::string_view s) {
  const Extent e = scanItem(s.substr(0, KeyDecoder::kLongestSequence));
  if (e.shape == Shape::kIncomplete && s.size() >= KeyDecoder::kLongestSequence) {
    return {Shape::kBroken, KeyDecoder::kLongestSequence};
  }
  return e;
}

// --- What one item means ----------------------------------------------------------------------

struct Meaning {
  std::optional<KeyPress> press;
  std::optional<TerminalEvent> event;
};

Meaning pressed(KeyPress press) {
  return {press, std::nullopt};
}

// The code point of a complete UTF-8 character; none for an overlong form or a surrogate.
std::optional<char32_t> codePoint(std::string_view s) {
  const std::size_t length = s.size();
  const unsigned char lead = byteAt(s, 0);
  if (length == 1) return lead;
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (byteAt(s, i) & 0x3F);
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kSmallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    return std::nullopt;
  }
  return cp;
}

// The key text of a typed character: its code page 437 character, or a press without text.
KeyPress typed(char32_t cp) {
  if (const std::optional<char> c = cp437FromCodePoint(cp)) return KeyPress::text(*c);
  return KeyPress::noText();
}

// The window's mapping of a key-down; `text` is what it typed, for keys whose text counts.
std::optional<KeyPress> translate(KeyEvent e, char32_t text) {
  e.fullscreenKeys = false;  // no window here to take them
  const KeyOutcome outcome = translateKeyDown(e);
  switch (outcome.kind) {
    case KeyOutcome::Kind::kPress:
      return outcome.press;
    case KeyOutcome::Kind::kPressFromText:
      return text != 0 ? typed(text) : KeyPress::noText();
    default:
      return std::nullopt;
  }
}

KeyEvent keyOf(Key key, int number = 0) {
  KeyEvent e;
  e.key = key;
  e.number = number;
  return e;
}

// The key of a printable ASCII character, on a US layout.
KeyEvent printableKey(unsigned char c) {
  KeyEvent e;
  if (c >= 'a' && c <= 'z') {
    e = keyOf(Key::kLetter, c - 'a');
  } else if (c >= 'A' && c <= 'Z') {
    e = keyOf(Key::kLetter, c - 'A');
    e.shift = true;
    c = static_cast<unsigned char>(c - 'A' + 'a');
  } else if (c >= '0' && c <= '9') {
    e = keyOf(Key::kDigit, c - '0');
  }
  e.symbol = c;
  return e;
}

// The key of a control byte: Enter, Tab, Backspace, Esc, or Ctrl with a letter or a symbol.
KeyEvent controlKey(unsigned char b) {
  switch (b) {
    case '\r':
    case '\n':
      return keyOf(Key::kEnter);
    case '\t':
      return keyOf(Key::kTab);
    case 0x7F:
    case 0x08:
      return keyOf(Key::kBackspace);
    case kEsc:
      return keyOf(Key::kEscape);
    default:
      break;
  }
  KeyEvent e;
  e.ctrl = true;
  if (b >= 0x01 && b <= 0x1A) {
    e = keyOf(Key::kLetter, b - 1);
    e.ctrl = true;
    e.symbol = static_cast<char32_t>('a' + b - 1);
  }
  return e;
}

// A character, a control byte, or either with Alt (sent as Esc before it).
Meaning character(std::string_view item, bool alt) {
  const unsigned char b = byteAt(item, 0);
  if (b >= 0x80) {
    const std::optional<char32_t> cp = codePoint(item);
    if (!cp) return {};
    if (!alt) return pressed(typed(*cp));
    KeyEvent e;
    e.symbol = *cp;
    e.alt = true;
    return {translate(e, *cp), std::nullopt};
  }
  if (b >= 0x20 && b < 0x7F) {
    if (!alt) return pressed(KeyPress::text(static_cast<char>(b)));
    KeyEvent e = printableKey(b);
    e.alt = true;
    return {translate(e, b), std::nullopt};
  }
  KeyEvent e = controlKey(b);
  e.alt = alt;
  return {translate(e, 0), std::nullopt};
}

// The modifiers of a CSI key, 1 + a bit each: Shift 1, Alt 2, Ctrl 4, then the logo keys and
// meta, Caps Lock 64, Num Lock 128 (the last two from the kitty keyboard protocol only).
void applyModifiers(KeyEvent& e, int value) {
  const int bits = value > 0 ? value - 1 : 0;
  e.shift = (bits & 1) != 0;
  e.alt = (bits & 2) != 0;
  e.ctrl = (bits & 4) != 0;
  e.numLock = (bits & 128) != 0;
}

// The parameters of a CSI sequence: a list of numbers, each with its colon-separated parts; a
// missing number is -1.
struct Parameters {
  char prefix = 0;  // '<', '=', '>' or '?' before the numbers, or 0
  std::vector<std::vector<int>> list;

  int at(std::size_t i, std::size_t part = 0, int otherwise = -1) const {
    if (i >= list.size() || part >= list[i].size() || list[i][part] < 0) return otherwise;
    return list[i][part];
  }
  std::vector<int> firsts() const {
    std::vector<int> out;
    for (const auto& p : list) out.push_back(p.empty() ? -1 : p[0]);
    return out;
  }
};

Parameters parameters(std::string_view s) {
  Parameters p;
  if (!s.empty() && s[0] >= '<' && s[0] <= '?') {
    p.prefix = s[0];
    s.remove_prefix(1);
  }
  p.list.emplace_back(1, -1);
  for (const char c : s) {
    if (c == ';') {
      p.list.emplace_back(1, -1);
    } else if (c == ':') {
      p.list.back().push_back(-1);
    } else if (c >= '0' && c <= '9') {
      int& n = p.list.back().back();
      n = std::min(std::max(n, 0) * 10 + (c - '0'), 10'000'000);
    }
  }
  return p;
}

constexpr int kKittyPrivate =
    57344;  // where the kitty protocol's codes for keys without text start

// A key of the kitty keyboard protocol by its code: a character's code point, or a code of its
// own for keys that type nothing.
KeyEvent kittyKey(int code) {
  using K = Key;
  switch (code) {
    case 13:
      return keyOf(K::kEnter);
    case 9:
      return keyOf(K::kTab);
    case 127:
    case 8:
      return keyOf(K::kBackspace);
    case 27:
      return keyOf(K::kEscape);
    default:
      break;
  }
  if (code >= 0x20 && code < 0x7F) return printableKey(static_cast<unsigned char>(code));
  if (code < kKittyPrivate || code > kKittyPrivate + 110) {
    KeyEvent e;
    e.symbol = code > 0 && code <= 0x10FFFF ? static_cast<char32_t>(code) : 0;
    return e;
  }
  // From 57344: Esc, Enter, Tab, Backspace, the grey keys, the locks, Print Screen, Pause, Menu.
  static constexpr std::array<K, 20> kFirst = {
      K::kEscape,   K::kEnter,    K::kTab,      K::kBackspace, K::kInsert,   K::kDelete, K::kLeft,
      K::kRight,    K::kUp,       K::kDown,     K::kPageUp,    K::kPageDown, K::kHome,   K::kEnd,
      K::kModifier, K::kModifier, K::kModifier, K::kOther,     K::kOther,    K::kOther};
  const int n = code - kKittyPrivate;
  if (n < 20) return keyOf(kFirst[static_cast<std::size_t>(n)]);
  if (n < 55) return keyOf(K::kFunction, n - 20 + 1);  // F1 to F35
  if (n < 65) return keyOf(K::kKeypadDigit, n - 55);   // the keypad's digits
  // The rest of the keypad: its period, operators and Enter, then its keys without Num Lock.
  switch (n) {
    case 65:
      return keyOf(K::kKeypadPeriod);
    case 70:
      return keyOf(K::kKeypadEnter);
    case 66:
    case 67:
    case 68:
    case 69:
    case 71:
    case 72: {
      KeyEvent e;
      e.symbol = U"/*-+?=,"[n - 66];
      return e;
    }
    default:
      break;
  }
  static constexpr int kUnlocked[] = {4, 6, 8, 2, 9, 3, 7, 1, 0, -1, 5};  // Left ... Begin
  if (n >= 73 && n <= 83) {
    const int digit = kUnlocked[n - 73];
    return digit < 0 ? keyOf(K::kKeypadPeriod) : keyOf(K::kKeypadDigit, digit);
  }
  if (n >= 97 && n <= 110) return keyOf(K::kModifier);  // Shift, Ctrl, Alt, the logo keys...
  return keyOf(K::kOther);                              // the media keys
}

// CSI NUMBER ~: the grey keys and the function keys, numbered as the VT220 did.
std::optional<KeyEvent> tildeKey(int number) {
  using K = Key;
  switch (number) {
    case 1:
    case 7:
      return keyOf(K::kHome);
    case 2:
      return keyOf(K::kInsert);
    case 3:
      return keyOf(K::kDelete);
    case 4:
    case 8:
      return keyOf(K::kEnd);
    case 5:
      return keyOf(K::kPageUp);
    case 6:
      return keyOf(K::kPageDown);
    default:
      break;
  }
  // F1 to F5 are 11 to 15, F6 to F10 17 to 21, F11 to F14 23 to 26, F15 and F16 28 and 29...
  static constexpr int kFunctionNumbers[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21,
                                             23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
  for (std::size_t i = 0; i < std::size(kFunctionNumbers); ++i) {
    if (kFunctionNumbers[i] == number) return keyOf(K::kFunction, static_cast<int>(i) + 1);
  }
  return std::nullopt;
}

// The key a final byte names, in CSI 1 ; MODIFIERS LETTER and SS3 LETTER.
std::optional<KeyEvent> letterKey(char final) {
  using K = Key;
  switch (final) {
    case 'A':
      return keyOf(K::kUp);
    case 'B':
      return keyOf(K::kDown);
    case 'C':
      return keyOf(K::kRight);
    case 'D':
      return keyOf(K::kLeft);
    case 'H':
      return keyOf(K::kHome);
    case 'F':
      return keyOf(K::kEnd);
    case 'E':
      return keyOf(K::kKeypadDigit, 5);  // the keypad's middle key without Num Lock
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return keyOf(K::kFunction, final - 'P' + 1);
    case 'Z': {
      KeyEvent e = keyOf(K::kTab);
      e.shift = true;
      return e;
    }
    default:
      return std::nullopt;
  }
}

// SS3 forms: the arrows and F1-F4, and the keypad in its application mode.
Meaning ss3(char final) {
  std::optional<KeyEvent> e = letterKey(final);
  if (!e && final == 'M') e = keyOf(Key::kKeypadEnter);
  if (!e && final >= 'p' && final <= 'y') {
    e = keyOf(Key::kKeypadDigit, final - 'p');
    e->numLock = true;
  }
  if (!e && final == 'n') {
    e = keyOf(Key::kKeypadPeriod);
    e->numLock = true;
  }
  if (!e) return {};
  return {translate(*e, 0), std::nullopt};
}

// The key of a kitty protocol report, CSI CODE[:SHIFTED] ; MODIFIERS[:EVENT] ; TEXT u, and of
// xterm's CSI 27 ; MODIFIERS ; CODE ~.
Meaning kittyReport(int code, int shifted, const Parameters& p, std::size_t textAt) {
  KeyEvent e = kittyKey(code);
  const int mods = p.at(1, 0, 1);
  applyModifiers(e, mods);
  const int event = p.at(1, 1, 1);
  if (event == 3) return {};  // a release
  e.repeat = event == 2;
  // What the key typed: as the terminal says (with the kitty protocol's text), else the key's
  // shifted form or the key itself.
  char32_t text = e.symbol;
  if (const int t = p.at(textAt); t > 0 && t <= 0x10FFFF) {
    text = static_cast<char32_t>(t);
  } else if (e.shift && shifted > 0 && shifted <= 0x10FFFF) {
    text = static_cast<char32_t>(shifted);
  } else if (e.shift && text >= U'a' && text <= U'z') {
    text = text - U'a' + U'A';
  }
  return {translate(e, text), std::nullopt};
}

Meaning csi(std::string_view body) {
  if (body.size() >= 2 && body[0] == '[') {  // the Linux console's F1 to F5
    return {translate(keyOf(Key::kFunction, body[1] - 'A' + 1), 0), std::nullopt};
  }
  const char final = body.back();
  body.remove_suffix(1);
  if (!body.empty() && static_cast<unsigned char>(body.back()) < 0x30) return {};  // intermediates
  const Parameters p = parameters(body);

  using EventKind = TerminalEvent::Kind;
  const auto report = [&](EventKind kind) {
    return Meaning{std::nullopt, TerminalEvent{kind, p.firsts(), {}}};
  };
  if (p.prefix == '?') {
    if (final == 'c') return report(EventKind::kDeviceAttributes);
    if (final == 'u') return report(EventKind::kKeyboardFlags);
    if (final == 'S') return report(EventKind::kGraphicsGeometry);
    return {};
  }
  if (p.prefix == '>' && final == 'c') return report(EventKind::kTerminalType);
  if (p.prefix != 0) return {};
  if (final == 't') return report(EventKind::kWindowReport);
  if (final == 'u') return kittyReport(p.at(0), p.at(0, 1), p, 2);

  std::optional<KeyEvent> e;
  if (final == '~') {
    if (p.at(0) == 27) return kittyReport(p.at(2), -1, p, 99);
    e = tildeKey(p.at(0));
  } else {
    e = letterKey(final);
  }
  if (!e) return {};
  const bool shifted = e->shift;
  applyModifiers(*e, p.at(1, 0, 1));
  e->shift = e->shift || shifted;
  const int event = p.at(1, 1, 1);
  if (event == 3) return {};
  e->repeat = event == 2;
  return {translate(*e, 0), std::nullopt};
}

// A control string: the kitty graphics protocol's answer (ESC _ G ...) or a status string
// (ESC P ...); others are not ours.
Meaning controlString(std::string_view item) {
  const char kind = item[1];
  std::string_view body = item.substr(2);
  body.remove_suffix(body.back() == '\x07' ? 1 : 2);
  using EventKind = TerminalEvent::Kind;
  if (kind == '_' && !body.empty() && body[0] == 'G') {
    return {std::nullopt,
            TerminalEvent{EventKind::kGraphicsReply, {}, std::string(body.substr(1))}};
  }
  if (kind == 'P')
    return {std::nullopt, TerminalEvent{EventKind::kStatusString, {}, std::string(body)}};
  return {};
}

Meaning decode(std::string_view item) {
  if (byteAt(item, 0) != kEsc || item.size() == 1) return character(item, false);
  switch (item[1]) {
    case '[':
      return csi(item.substr(2));
    case 'O':
      return ss3(item[2]);
    case 'P':
    case '_':
    case ']':
    case 'X':
    case '^':
      return controlString(item);
    default:
      return character(item.substr(1), true);
  }
}

}  // namespace

void KeyDecoder::take(std::string_view item, bool alt, bool waited, PendingKeys& keys,
                      std::vector<TerminalEvent>& events) {
  Meaning m = alt ? character(item, true) : decode(item);
  // Ctrl+C and Ctrl+Z are the terminal's ways out and away, not keys for the game.
  if (m.press == KeyPress::text(3)) {
    m = {std::nullopt, TerminalEvent{TerminalEvent::Kind::kInterrupt, {}, {}}};
  } else if (m.press == KeyPress::text(26)) {
    m = {std::nullopt, TerminalEvent{TerminalEvent::Kind::kSuspend, {}, {}}};
  }
  if (m.press) {
    if (waited) {
      keys.completeNewest(*m.press);
    } else {
      keys.add(*m.press);
    }
  } else if (waited) {
    keys.dropNewest();
  }
  if (m.event) events.push_back(std::move(*m.event));
}

void KeyDecoder::feed(std::string_view bytes, std::int64_t at, PendingKeys& keys,
                      std::vector<TerminalEvent>& events) {
  settle(at, keys);
  if (bytes.empty()) return;
  const bool carried = !pending_.empty();
  std::string buffer = std::move(pending_);
  buffer.append(bytes);
  pending_.clear();
  std::string_view rest = buffer;
  bool first = true;
  while (!rest.empty()) {
    // The first item may be the one an Esc press waits for.
    const bool waited = first && carried && escapeWaits_;
    if (first && !carried) startedAt_ = at;
    const Extent extent = scan(rest);
    if (extent.shape == Shape::kIncomplete) {
      if (!(first && carried)) startedAt_ = at;
      pending_.assign(rest);
      if (byteAt(rest, 0) == kEsc && !escapeWaits_) {
        keys.addAwaiting(kEscapeKey, startedAt_ + kEscapeGrace);
        escapeWaits_ = true;
      }
      return;
    }
    if (extent.shape == Shape::kItem) {
      take(rest.substr(0, extent.length), false, waited, keys, events);
    } else if (waited) {
      keys.dropNewest();
    }
    if (waited) escapeWaits_ = false;
    rest.remove_prefix(extent.length);
    first = false;
  }
}

void KeyDecoder::settle(std::int64_t at, PendingKeys& keys) {
  if (pending_.empty() || at < startedAt_ + kEscapeGrace) return;
  std::vector<TerminalEvent> none;
  const bool waited = escapeWaits_;
  const std::string_view p = pending_;
  if (p.size() == 1 && byteAt(p, 0) == kEsc) {
    take(p, false, waited, keys, none);  // the Esc key alone
  } else if (p.size() == 2 && byteAt(p, 0) == kEsc && byteAt(p, 1) >= 0x20 && byteAt(p, 1) < 0x7F) {
    take(p.substr(1), true, waited, keys, none);  // Alt and a key whose sequence starts the same
  } else if (waited) {
    keys.dropNewest();
  }
  pending_.clear();
  escapeWaits_ = false;
}

std::int64_t KeyDecoder::nextDeadline() const {
  return pending_.empty() ? std::numeric_limits<std::int64_t>::max() : startedAt_ + kEscapeGrace;
}

}  // namespace skyvolta
