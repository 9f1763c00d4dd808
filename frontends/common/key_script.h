#pragma once

// Key scripts for replays: one key press a line, "POLL KEY". POLL 0 is the title's wait; N >= 1
// is just before the N-th keyboard poll. Blank lines and text after '#' are ignored.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace skyvolta {

struct ScriptedKey {
  long poll = 0;
  KeyPress press;
};

struct KeyScript {
  std::vector<ScriptedKey> keys;
  std::string error;  // empty when the script is sound; otherwise "LINE: what is wrong"
};

// The key text of a key name ("enter", "alt+f10", a single printable character ...).
std::optional<KeyPress> keyNamed(std::string_view name);

// Reads a whole script; stops at the first bad line.
KeyScript parseKeyScript(std::string_view text);

// Reads a time of day in seconds since midnight, 0 to below 86400.
std::optional<double> parseClock(std::string_view text);

}  // namespace skyvolta
