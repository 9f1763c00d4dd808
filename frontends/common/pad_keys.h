#pragma once

// A game controller as the keyboard the game knows. Up and down (the D-pad or the left stick)
// give "8" and "5" and repeat while held, as a held key does; the fire controls (A and the right
// trigger) give Enter; Back gives "q"; every other button gives a space, which does nothing in
// play but, being key text, leaves the title and ends the end screens as any key does. Pure: a
// front-end names the controls and passes the time; the presses go to its PendingKeys.

#include <cstdint>
#include <limits>

#include "frontends/common/pending_keys.h"

namespace skyvolta {

class PadKeys {
 public:
  enum class Button : std::uint8_t { kUp, kDown, kFire, kBack, kOther };
  // The right trigger fires; the left one is a button like the others.
  enum class Trigger : std::uint8_t { kRight, kLeft };

  // A held direction repeats after this long, then this often: a desktop keyboard's pace.
  static constexpr std::int64_t kRepeatDelay = 500'000'000;
  static constexpr std::int64_t kRepeatEvery = 33'000'000;
  // Stick and trigger positions (of 32767) at which they count as pressed, and below which as
  // let go again; the gap keeps a wobbling stick from pressing over and over.
  static constexpr int kPressedFrom = 16'384;
  static constexpr int kReleasedBelow = 8'192;

  // A button went down or came up at `now`.
  void button(Button button, bool down, std::int64_t now, PendingKeys& keys);
  // The left stick's vertical position, -32768 (up) to 32767 (down).
  void stick(int position, std::int64_t now, PendingKeys& keys);
  // A trigger's position, 0 to 32767.
  void trigger(Trigger trigger, int position, std::int64_t now, PendingKeys& keys);
  // The repeats of a held direction that are due by `now`.
  void repeat(std::int64_t now, PendingKeys& keys);
  // When the next repeat is due; a time that never comes when nothing repeats.
  std::int64_t nextRepeat() const { return repeating_ ? nextRepeat_ : kNever; }

 private:
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();
  enum Direction : std::uint8_t { kUpward, kDownward };

  // One source of a direction (the D-pad or the stick) went down or came up.
  void hold(Direction direction, bool stick, bool down, std::int64_t now, PendingKeys& keys);

  bool padHeld_[2] = {false, false};
  bool stickHeld_[2] = {false, false};
  bool triggerHeld_[2] = {false, false};
  bool repeating_ = false;
  Direction repeatingDirection_ = kUpward;
  std::int64_t nextRepeat_ = 0;
};

}  // namespace skyvolta
