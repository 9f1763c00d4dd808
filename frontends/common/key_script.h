#pragma once

// Key scripts: a game's key presses as text, for replays, recordings and watching. One press a
// line, "POLL KEY": POLL 0 is the title's wait; N >= 1 is just before the N-th keyboard poll.
// One line "CLOCK SECONDS" may come before the first key: the time of day that seeded the game.
// Blank lines and text after '#' are ignored; a UTF-8 byte-order mark at the start is skipped.

#include <cstddef>
#include <cstdint>
#include <cstdio>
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
  // From the CLOCK line, in hundredths of a second since midnight.
  std::optional<std::int64_t> clock;
  // Empty when the script is sound. "LINE: what is wrong" for a bad line; a file that cannot be
  // read says so after its path ("PATH: cannot read ...", "PATH:LINE: ...").
  std::string error;
};

// The largest POLL a script may name.
inline constexpr long kMaxScriptPoll = 1'000'000'000;
// A script longer than this is refused: a whole game's keys take well under a megabyte.
inline constexpr std::int64_t kMaxScriptBytes = 64 << 20;
// A longer line is refused, comment and line break included.
inline constexpr std::size_t kMaxScriptLineBytes = 4096;

// The key press of a key name: "enter", "alt+f10", "ext:NN", a single printable character ...
// Names are case-insensitive, single characters are taken as typed.
std::optional<KeyPress> keyNamed(std::string_view name);
// The name a script gives a key press, which keyNamed() reads back as the same press; none for
// key text no keyboard gives (two characters that are not 0 and a scan code).
std::optional<std::string> keyScriptName(const KeyPress& press);

// Reads a whole script held in memory; stops at the first bad line (or one too long).
KeyScript parseKeyScript(std::string_view text);
// Reads a script file line by line; stops at the first bad line, at a line longer than
// kMaxScriptLineBytes, at a read error, and past kMaxScriptBytes.
KeyScript loadKeyScript(const std::string& path);

// A time of day given as seconds since midnight, "SECONDS" or "SECONDS.FRACTION", 0 to below
// 86400, in hundredths: the first two decimals, as a clock that shows hundredths would read it.
std::optional<std::int64_t> parseClock(std::string_view text);
// A time of day in hundredths as parseClock() reads it: "38778.38", "0.05", "12.00".
std::string clockText(std::int64_t hundredths);

// The line that starts a script for a time of day, "CLOCK 38778.38".
std::string clockLine(std::int64_t hundredths);

}  // namespace skyvolta
