#pragma once

// Key presses on their way to the game. A press may have to wait for its text: a window learns
// the character of a printable key from a text event that follows the key-down (it depends on
// the layout, Shift and dead keys). Such a press waits until its text comes or its deadline
// passes, and then goes out as it stands; presses leave in the order the keys went down. Pure:
// the caller passes the time, so the whole pipeline can be tested without a window.

#include <cstdint>
#include <deque>
#include <string_view>

#include "frontends/common/pc_keys.h"
#include "platform/platform.h"

namespace skyvolta {

class PendingKeys {
 public:
  // How long a printable key waits for its text before it counts as a press without text (a
  // dead key, or a character the code page lacks). The text normally comes in the same batch of
  // events.
  static constexpr std::int64_t kTextGrace = 30'000'000;

  // A complete press.
  void add(KeyPress press) { keys_.push_back({press, false, 0}); }
  // A press whose text may still come; at `giveUpAt` it goes out as `fallback`.
  void addAwaiting(KeyPress fallback, std::int64_t giveUpAt) {
    keys_.push_back({fallback, true, giveUpAt});
  }

  // A key-down as translateKeyDown() judged it, at `now`. A toggle or nothing adds no press.
  void keyDown(const KeyOutcome& outcome, std::int64_t now);
  // Text typed (UTF-8): its first character completes the oldest press awaiting text, and
  // characters beyond that (an input method's) are presses of their own. Text that follows a
  // key whose press was complete already (Enter, Ctrl+letter...) is that key's and is dropped.
  void text(std::string_view utf8);

  // The newest press, if it awaits, is complete now as `press`: a terminal's Esc turned out to
  // begin Alt+key or a key's sequence.
  void completeNewest(KeyPress press);
  // The newest press, if it awaits, is taken back: its sequence was not a key.
  void dropNewest();

  // Every press awaiting text whose deadline is at or before `at` goes out as it stands.
  void settle(std::int64_t at);

  // Whether the oldest press is complete, so that take() has one.
  bool ready() const { return !keys_.empty() && !keys_.front().awaiting; }
  // Takes the oldest press when it is complete.
  bool take(KeyPress& press);
  // When the oldest press stops waiting for its text, if it waits; else a time that never comes.
  std::int64_t nextDeadline() const;

 private:
  struct Pending {
    KeyPress press;
    bool awaiting = false;
    std::int64_t giveUpAt = 0;
  };
  std::deque<Pending> keys_;
  bool swallowText_ = false;  // the last key-down was answered in full; its text is not wanted
};

}  // namespace skyvolta
