/*
 * Turns key script text into key presses and back. Both parseKeyScript() and loadKeyScript() feed
 * a LineReader, which joins lines split between pieces, cuts comments and hands each line to
 * readLine(); that adds to the KeyScript or sets its error, and the first error ends the reading.
 * keyScriptName() has to give names that keyNamed() reads back, so a change to a table or a naming
 * rule must suit both directions.
 */
#include "frontends/common/key_script.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace skyvolta {
namespace {

struct Named {
  std::string_view name;
  KeyPress press;
};

constexpr KeyPress ext(int code) {
  return KeyPress::extended(static_cast<std::uint8_t>(code));
}

// The names keyScriptName() gives, first match wins, and keyNamed() reads. Extended codes are
// the PC keyboard's: F1-F10 from 59 with their Shift, Ctrl and Alt forms from 84, 94 and 104;
// F11 and F12 from 133; the grey keys from 71; Alt+letter the letter's scan code.
constexpr Named kNames[] = {
    {"enter", KeyPress::text('\r')},
    {"esc", KeyPress::text(27)},
    {"space", KeyPress::text(' ')},
    {"tab", KeyPress::text('\t')},
    {"backspace", KeyPress::text(8)},
    {"shift", KeyPress::noText()},
    {"ctrl", KeyPress::noText()},
    {"alt", KeyPress::noText()},
    {"up", KeyPress::text('8')},
    {"down", KeyPress::text('5')},
    {"home", ext(71)},
    {"pageup", ext(73)},
    {"left", ext(75)},
    {"right", ext(77)},
    {"end", ext(79)},
    {"pagedown", ext(81)},
    {"insert", ext(82)},
    {"delete", ext(83)},
    {"f11", ext(133)},
    {"f12", ext(134)},
    {"shift+f11", ext(135)},
    {"shift+f12", ext(136)},
    {"ctrl+f11", ext(137)},
    {"ctrl+f12", ext(138)},
    {"alt+f11", ext(139)},
    {"alt+f12", ext(140)},
    {"alt+0", ext(129)},
};

// Indexed by letter minus 'a', so alt+a is ext(30). The largest entry is 50, below the function
// key codes, so keyScriptName() can search this table last without confusing the two.
constexpr std::uint8_t kLetterScanCodes[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,
};

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string printable(std::string_view s) {
  std::string out;
  for (const char c : s.substr(0, 40)) {
    out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  }
  return out;
}

// A whole number from 0 to `most`, digits only.
std::optional<int> smallNumber(std::string_view text, int most) {
  int value = -1;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars() stops quietly at the first character that does not fit, so ptr must have reached
  // the end: "12x" fails there. It accepts a minus sign, which is refused separately so that "-0"
  // does not pass as 0. A number too large for an int shows in ec.
  if (text.empty() || text[0] == '-' || ec != std::errc{} || ptr != text.data() + text.size() ||
      value > most) {
    return std::nullopt;
  }
  return value;
}

// Names made by rule: chr:N, ext:N, ctrl+LETTER, alt+LETTER, alt+DIGIT and the function keys.
std::optional<KeyPress> ruledName(const std::string& name) {
  const std::string_view n = name;
  if (n.starts_with("chr:")) {
    // Zero is refused here, in step with keyScriptName(), which has no name for a lone 0, but it
    // is accepted after "ext:".
    if (const auto code = smallNumber(n.substr(4), 255); code && *code > 0) {
      return KeyPress::text(static_cast<char>(*code));
    }
    return std::nullopt;
  }
  if (n.starts_with("ext:")) {
    if (const auto code = smallNumber(n.substr(4), 255)) return ext(*code);
    return std::nullopt;
  }
  if (n.size() == 6 && n.starts_with("ctrl+") && n[5] >= 'a' && n[5] <= 'z') {
    // ctrl+a gives 1 and ctrl+z gives 26.
    return KeyPress::text(static_cast<char>(n[5] - 'a' + 1));
  }
  if (n.size() == 5 && n.starts_with("alt+")) {
    if (n[4] >= 'a' && n[4] <= 'z') return ext(kLetterScanCodes[n[4] - 'a']);
    // alt+1 gives 120 and alt+9 gives 128. alt+0 is 129, after the 9 instead of before the 1, so
    // it stands in kNames.
    if (n[4] >= '1' && n[4] <= '9') return ext(119 + (n[4] - '0'));
  }
  // At most one prefix is removed, so "shift+ctrl+f1" is refused because no 'f' is left in front.
  // "shift+f3" leaves "f3" with base 84 and gives 84 + 3 - 1 = 86.
  std::string_view f = n;
  int base = 59;
  for (const auto& [prefix, from] :
       {std::pair<std::string_view, int>{"shift+", 84}, {"ctrl+", 94}, {"alt+", 104}}) {
    if (f.starts_with(prefix)) {
      f.remove_prefix(prefix.size());
      base = from;
      break;
    }
  }
  if (f.size() >= 2 && f[0] == 'f') {
    // The limit is 10 because F11 and F12 do not continue these runs of codes; keyNamed() has
    // already looked for them in kNames.
    if (const auto number = smallNumber(f.substr(1), 10); number && *number >= 1) {
      return ext(base + *number - 1);
    }
  }
  return std::nullopt;
}

// One line of a script, already stripped of its comment; false with `error` set when it is bad.
bool readLine(int lineNumber, std::string_view line, KeyScript& script) {
  line = trim(line);
  if (line.empty()) return true;
  std::size_t split = 0;
  while (split < line.size() && !std::isspace(static_cast<unsigned char>(line[split]))) ++split;
  const std::string_view first = line.substr(0, split);
  // Everything after the first gap belongs to the key name, so "3 a b" looks for a key called "a
  // b" and is refused.
  const std::string_view second = trim(line.substr(split));
  const std::string where = std::to_string(lineNumber) + ": ";
  if (second.empty()) {
    script.error = where + "expected 'POLL KEY', got '" + printable(line) + "'";
    return false;
  }
  // Tested before the number is parsed, as "clock" would otherwise be reported as a bad POLL.
  if (lower(first) == "clock") {
    const std::optional<std::int64_t> clock = parseClock(second);
    if (!clock) {
      script.error = where + "CLOCK must be seconds since midnight, from 0 to below 86400, got '" +
                     printable(second) + "'";
      return false;
    }
    if (script.clock) {
      script.error = where + "a second CLOCK line";
      return false;
    }
    if (!script.keys.empty()) {
      script.error = where + "CLOCK must come before the first key";
      return false;
    }
    script.clock = clock;
    return true;
  }
  long poll = -1;
  const auto [ptr, ec] = std::from_chars(first.data(), first.data() + first.size(), poll);
  // The upper limit also keeps the poll within a 32-bit int, to which KeySchedule::addScript()
  // narrows it.
  if (ec != std::errc{} || ptr != first.data() + first.size() || poll < 0 ||
      poll > kMaxScriptPoll) {
    script.error = where + "POLL must be a whole number from 0 to " +
                   std::to_string(kMaxScriptPoll) + ", got '" + printable(first) + "'";
    return false;
  }
  const std::optional<KeyPress> press = keyNamed(second);
  if (!press) {
    script.error = where + "unknown key '" + printable(second) + "'";
    return false;
  }
  script.keys.push_back({poll, *press});
  return true;
}

// Splits text into lines and reads them, carrying a line that runs on into the next piece.
class LineReader {
 public:
  explicit LineReader(KeyScript& script) : script_(script) {}

  // False once a line was bad.
  bool feed(std::string_view text) {
    // Looked for in the first piece only, since the same bytes further on are not a byte-order
    // mark.
    if (first_) {
      first_ = false;
      if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // editors add it
    }
    while (!text.empty()) {
      const std::size_t end = text.find('\n');
      if (end == std::string_view::npos) {
        // Refused as soon as it is too long, so that a file without line breaks is not held.
        if (partial_.size() + text.size() > kMaxScriptLineBytes) return tooLong();
        partial_.append(text);
        return true;
      }
      if (!finishLine(text.substr(0, end))) return false;
      text.remove_prefix(end + 1);
    }
    return true;
  }

  // A last line without a line break is still waiting in partial_. When partial_ is empty the text
  // ended with a break or held nothing, and no further line is counted.
  bool finish() { return partial_.empty() || finishLine({}); }

 private:
  bool tooLong() {
    // lineNumber_ counts finished lines, and both callers come here before counting the current
    // one, hence the + 1.
    script_.error = std::to_string(lineNumber_ + 1) + ": a line longer than " +
                    std::to_string(kMaxScriptLineBytes) +
                    " bytes; a key script has one short 'POLL KEY' a line";
    return false;
  }

  bool finishLine(std::string_view rest) {
    // A line that arrives whole in one piece has not met the length test in feed(), so it is
    // tested here.
    if (partial_.size() + rest.size() > kMaxScriptLineBytes) return tooLong();
    ++lineNumber_;
    // A line that lies whole in the input is read in place. A carried one is joined in partial_
    // and `line` then points into it, so partial_ may be cleared only after readLine() returns.
    std::string_view line = rest;
    if (!partial_.empty()) {
      partial_.append(rest);
      line = partial_;
    }
    // The first '#' ends the line wherever it stands, so that key has to be written chr:35, as
    // keyScriptName() does.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    const bool ok = readLine(lineNumber_, line, script_);
    partial_.clear();
    return ok;
  }

  KeyScript& script_;
  std::string partial_;
  int lineNumber_ = 0;
  bool first_ = true;
};

}  // namespace

std::optional<KeyPress> keyNamed(std::string_view name) {
  // This comes before lower(), which would turn "A" into "a". A space, a control character or a
  // byte above 126 fails the test, and no table name or rule matches a single character either.
  if (name.size() == 1 && name[0] > ' ' && name[0] < 127) return KeyPress::text(name[0]);
  const std::string n = lower(name);
  for (const Named& named : kNames) {
    if (n == named.name) return named.press;
  }
  return ruledName(n);
}

std::optional<std::string> keyScriptName(const KeyPress& press) {
  const auto code = [](char c) { return static_cast<unsigned char>(c); };
  // A printable character is its own name ('#' would start a comment); "8" stays "8", not "up".
  if (press.size == 1 && code(press.chars[0]) > ' ' && code(press.chars[0]) < 127 &&
      press.chars[0] != '#') {
    return std::string(1, press.chars[0]);
  }
  // Searched before the rules below, so 13 becomes "enter" and not "ctrl+m". Shift, Ctrl and Alt
  // alone are the same press and all come back as "shift", the first of them.
  for (const Named& named : kNames) {
    if (named.press == press) return std::string(named.name);
  }
  if (press.size == 1) {
    const unsigned char c = code(press.chars[0]);
    if (c == 0) return std::nullopt;  // no key types the character 0 alone
    if (c <= 26) return "ctrl+" + std::string(1, static_cast<char>('a' + c - 1));
    // Left for this form are '#', 28 to 31, and 127 and above.
    return "chr:" + std::to_string(c);
  }
  // From here on the press must be an extended one, a 0 followed by its code.
  if (press.size != 2 || press.chars[0] != 0) return std::nullopt;
  const unsigned char c = code(press.chars[1]);
  // These ranges undo the bases in ruledName(): 86 lies in 84 to 93 and gives 86 - 83 = 3, so
  // "shift+f3".
  if (c >= 59 && c <= 68) return "f" + std::to_string(c - 58);
  if (c >= 84 && c <= 93) return "shift+f" + std::to_string(c - 83);
  if (c >= 94 && c <= 103) return "ctrl+f" + std::to_string(c - 93);
  if (c >= 104 && c <= 113) return "alt+f" + std::to_string(c - 103);
  if (c >= 120 && c <= 128) return "alt+" + std::to_string(c - 119);
  for (int letter = 0; letter < 26; ++letter) {
    if (kLetterScanCodes[letter] == c)
      return "alt+" + std::string(1, static_cast<char>('a' + letter));
  }
  return "ext:" + std::to_string(c);
}

KeyScript parseKeyScript(std::string_view text) {
  KeyScript script;
  LineReader reader(script);
  // After a bad line finish() is skipped, as it could read a leftover piece and replace the first
  // error. Keys read before the bad line stay in the result here, unlike in loadKeyScript(), so a
  // caller must look at `error` first.
  if (reader.feed(text)) reader.finish();
  return script;
}

KeyScript loadKeyScript(const std::string& path) {
  KeyScript script;
  // Drops what was read so far, so that a script that failed to load cannot be played in part.
  const auto refuse = [&](const std::string& why) {
    script.keys.clear();
    script.clock.reset();
    script.error = path + ": " + why;
    return script;
  };
  std::error_code ignored;
  // On some systems fopen() opens a folder and only reading it fails, so this is asked first. The
  // error code keeps the call from throwing; a missing path goes on to fopen(), which gives the
  // reason.
  if (std::filesystem::is_directory(path, ignored)) {
    return refuse("cannot read the key script: it is a folder");
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
    return refuse(std::string("cannot read the key script: ") + std::strerror(errno));

  LineReader reader(script);
  std::int64_t total = 0;
  char buffer[1 << 16];
  bool good = true;
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    // Bytes are counted as they arrive instead of asking for the file's size, so the limit also
    // holds for a pipe or a growing file.
    total += static_cast<std::int64_t>(got);
    if (total > kMaxScriptBytes) {
      std::fclose(file);
      return refuse("the key script is larger than " + std::to_string(kMaxScriptBytes >> 20) +
                    " MB; a whole game's keys take well under one");
    }
    if (got > 0 && !reader.feed(std::string_view(buffer, got))) {
      good = false;
      break;
    }
    // A short count means either the end of the file or a read error, and only ferror() tells them
    // apart.
    if (got < sizeof buffer) {
      if (std::ferror(file)) {
        // Saved first, because fclose() may change errno.
        const int error = errno;
        std::fclose(file);
        return refuse(std::string("cannot read the key script: ") + std::strerror(error));
      }
      break;
    }
  }
  std::fclose(file);
  if (good) reader.finish();
  if (!script.error.empty()) {
    script.keys.clear();
    script.clock.reset();
    script.error = path + ":" + script.error;
  }
  return script;
}

std::optional<std::int64_t> parseClock(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // A lone "." is refused, but one side may be missing: ".5" gives 50 and "12." gives 1200.
  if (whole.empty() && fraction.empty()) return std::nullopt;
  const auto digits = [](std::string_view s) {
    return s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  // An empty side passes this test. A second point fails it, since "1.2.3" leaves "2.3" as the
  // fraction.
  if (!digits(whole) || !digits(fraction)) return std::nullopt;
  std::int64_t seconds = 0;
  for (const char c : whole) {
    seconds = seconds * 10 + (c - '0');
    // Tested after each digit, so a long run of digits is refused before it can overflow.
    if (seconds >= 86'400) return std::nullopt;
  }
  std::int64_t hundredths = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    // Missing decimals count as 0 and further ones are cut, not rounded: "12.5" gives 1250 and
    // "12.999" gives 1299.
    hundredths = hundredths * 10 + (i < fraction.size() ? fraction[i] - '0' : 0);
  }
  return seconds * 100 + hundredths;
}

std::string clockText(std::int64_t hundredths) {
  char text[32];
  // Two digits are forced after the point: 5 must become "0.05", since parseClock() would read
  // "0.5" as 50. The value must not be negative, or both parts would carry a minus sign.
  std::snprintf(text, sizeof text, "%lld.%02lld", static_cast<long long>(hundredths / 100),
                static_cast<long long>(hundredths % 100));
  return text;
}

std::string clockLine(std::int64_t hundredths) {
  return "CLOCK " + clockText(hundredths);
}

}  // namespace skyvolta
