// The replay tool's input parsing under any bytes: the same input is read as a whole key script,
// line by line, and as a --clock value. Each either succeeds with values in range or gives one
// message a person can read on one line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/key_script.h"
#include "fuzz/fuzz_input.h"

namespace skyvolta {
namespace {

void check(bool ok, const char* what) {
  if (!ok) fuzz::fail("keyscript", what);
}

// "LINE: what is wrong": a line number, then printable text only, of a length a person reads.
bool isOneLineMessage(std::string_view message) {
  const std::size_t colon = message.find(": ");
  if (colon == 0 || colon == std::string_view::npos) return false;
  if (message.substr(0, colon).find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  if (message.size() > 200) return false;
  for (const char c : message) {
    if (c < ' ' || c > '~') return false;
  }
  return true;
}

}  // namespace
}  // namespace skyvolta

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skyvolta;
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const KeyScript script = parseKeyScript(text);
  if (!script.error.empty()) {
    check(isOneLineMessage(script.error), "an error that is not one readable line");
  }

  // Lines are read one by one: the whole script gives the keys of its lines in order, and fails
  // where its first bad line fails on its own, with that line's number. A CLOCK line is good on
  // its own but only once and before the keys, so the whole script is told what came before.
  std::vector<ScriptedKey> keys;
  bool clockSeen = false;
  std::string_view rest = text;
  if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
  for (int line = 1;; ++line) {
    const std::size_t end = rest.find('\n');
    const std::string_view lineText = rest.substr(0, end);
    if (lineText.size() > kMaxScriptLineBytes) {
      check(script.error.starts_with(std::to_string(line) + ": a line longer than"),
            "a line too long did not fail there");
      break;
    }
    // With the space added below, a line of the greatest length would be refused on its own.
    if (lineText.size() == kMaxScriptLineBytes) break;
    // A space in front keeps a later line's byte-order mark a part of it, as in the whole.
    const KeyScript alone = parseKeyScript(" " + std::string(lineText));
    const bool bad = !alone.error.empty();
    if (!bad && alone.clock && (clockSeen || !keys.empty())) {
      check(script.error.starts_with(std::to_string(line) + ": "),
            "a misplaced CLOCK line did not fail there");
      break;
    }
    if (bad) {
      check(alone.error.starts_with("1: "), "a one-line script failed on another line");
      check(script.error == std::to_string(line) + alone.error.substr(1),
            "the script failed other than its first bad line");
      break;
    }
    clockSeen = clockSeen || alone.clock.has_value();
    keys.insert(keys.end(), alone.keys.begin(), alone.keys.end());
    if (end == std::string_view::npos) {
      check(script.error.empty(), "a script of good lines failed");
      check(script.keys.size() == keys.size(), "the script lost or made up keys");
      for (std::size_t i = 0; i < keys.size(); ++i) {
        check(script.keys[i].poll == keys[i].poll && script.keys[i].press == keys[i].press,
              "the script changed a key");
        check(keys[i].poll >= 0 && keys[i].poll <= kMaxScriptPoll, "a poll out of range");
      }
      break;
    }
    rest.remove_prefix(end + 1);
  }

  if (const std::optional<std::int64_t> clock = parseClock(text)) {
    check(*clock >= 0 && *clock < 8'640'000, "a clock outside the day");
    check(parseClock(clockText(*clock)) == clock, "a clock that does not read back");
  }
  // Every key that has a name reads back as itself.
  if (size >= 2) {
    const KeyPress press{{static_cast<char>(data[0]), static_cast<char>(data[1])},
                         static_cast<std::uint8_t>(size % 3)};
    if (const std::optional<std::string> name = keyScriptName(press)) {
      check(keyNamed(*name) == press, "a key name that reads back as another key");
    }
  }
  return 0;
}
