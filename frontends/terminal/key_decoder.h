#pragma once

// Bytes from a terminal's keyboard, decoded into the PC's key text with the window's mapping:
// characters as typed, control keys, the arrows, the grey keys and F1-F12 in the forms terminals
// send them (CSI and SS3, with modifiers; the Linux console's; the kitty keyboard protocol's).
// Answers to the questions asked of the terminal come in on the same bytes and are handed back
// apart from the keys. Pure: the caller passes the bytes and the time they arrived.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/pending_keys.h"

namespace skyvolta {

// Whatever the terminal sent that is not a key press for the game.
struct TerminalEvent {
  enum class Kind : std::uint8_t {
    kInterrupt,         // Ctrl+C: the player ends the game
    kSuspend,           // Ctrl+Z: the player hands the terminal back for a while
    kDeviceAttributes,  // CSI ? ... c; numbers: the attributes (4 is sixel graphics)
    kKeyboardFlags,     // CSI ? flags u: the kitty keyboard protocol is there
    kWindowReport,      // CSI n ; a ; b t; numbers: n, a, b (4: text area pixels, 6: a cell's)
    kGraphicsGeometry,  // CSI ? 2 ; status ; width ; height S: the largest sixel picture
    kGraphicsReply,     // ESC _ G ... ESC \: the kitty graphics protocol answered; text: its body
    kStatusString,      // ESC P ... ESC \: text: its body (the answer to DECRQSS)
    kTerminalType,      // CSI > ... c; numbers: the secondary device attributes (84 is tmux)
  };
  Kind kind = Kind::kInterrupt;
  std::vector<int> numbers;
  std::string text;
};

class KeyDecoder {
 public:
  // How long an Esc waits for the rest of a sequence before it counts as the key alone. The bytes
  // of one key leave the terminal together, so only a slow link splits them for long.
  static constexpr std::int64_t kEscapeGrace = 100'000'000;
  // A sequence longer than this is not a key nor an answer we asked for: it is dropped.
  static constexpr std::size_t kLongestSequence = 1024;

  // Decodes `bytes` that arrived at `at`. Key presses go to `keys` in order; an Esc that may
  // begin a sequence waits there until the rest comes or the grace passes. Everything else is
  // appended to `events`. Unknown and broken sequences are dropped whole, and the key after
  // them is read as if they had not been there.
  void feed(std::string_view bytes, std::int64_t at, PendingKeys& keys,
            std::vector<TerminalEvent>& events);
  // Gives up on a sequence left unfinished since the grace: an Esc alone is the Esc key, Esc and
  // a character is Alt with it, anything longer is dropped.
  void settle(std::int64_t at, PendingKeys& keys);
  // When the unfinished sequence is given up, if there is one; else a time that never comes.
  std::int64_t nextDeadline() const;

 private:
  void take(std::string_view item, bool alt, bool waited, PendingKeys& keys,
            std::vector<TerminalEvent>& events);

  std::string pending_;         // the start of an unfinished sequence or character
  std::int64_t startedAt_ = 0;  // when its first byte came
  bool escapeWaits_ = false;    // an Esc press for it waits in the keys
};

}  // namespace skyvolta
