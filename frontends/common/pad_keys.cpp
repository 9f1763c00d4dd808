#include "frontends/common/pad_keys.h"

namespace skyvolta {
namespace {

constexpr KeyPress kDirectionKeys[2] = {KeyPress::text('8'), KeyPress::text('5')};
constexpr KeyPress kFire = KeyPress::text('\r');
constexpr KeyPress kBack = KeyPress::text('q');
// Key text that leaves the title and ends the end screens, and in play matches no action.
constexpr KeyPress kAnyKey = KeyPress::text(' ');

}  // namespace

void PadKeys::hold(Direction direction, bool stick, bool down, std::int64_t now,
                   PendingKeys& keys) {
  const bool heldBefore = padHeld_[direction] || stickHeld_[direction];
  (stick ? stickHeld_ : padHeld_)[direction] = down;
  const bool held = padHeld_[direction] || stickHeld_[direction];
  if (held == heldBefore) return;  // the other source holds it already, or still does
  if (held) {
    // As on a keyboard, the key pressed last is the one that repeats.
    keys.add(kDirectionKeys[direction]);
    repeating_ = true;
    repeatingDirection_ = direction;
    nextRepeat_ = now + kRepeatDelay;
  } else if (repeating_ && repeatingDirection_ == direction) {
    repeating_ = false;
  }
}

void PadKeys::button(Button button, bool down, std::int64_t now, PendingKeys& keys) {
  switch (button) {
    case Button::kUp:
      hold(kUpward, false, down, now, keys);
      return;
    case Button::kDown:
      hold(kDownward, false, down, now, keys);
      return;
    case Button::kFire:
      if (down) keys.add(kFire);
      return;
    case Button::kBack:
      if (down) keys.add(kBack);
      return;
    case Button::kOther:
      if (down) keys.add(kAnyKey);
      return;
  }
}

void PadKeys::stick(int position, std::int64_t now, PendingKeys& keys) {
  for (const Direction direction : {kUpward, kDownward}) {
    const int along = direction == kUpward ? -position : position;
    if (!stickHeld_[direction] && along >= kPressedFrom) {
      hold(direction, true, true, now, keys);
    } else if (stickHeld_[direction] && along < kReleasedBelow) {
      hold(direction, true, false, now, keys);
    }
  }
}

void PadKeys::trigger(Trigger trigger, int position, std::int64_t now, PendingKeys& keys) {
  bool& held = triggerHeld_[trigger == Trigger::kRight ? 0 : 1];
  if (!held && position >= kPressedFrom) {
    held = true;
    button(trigger == Trigger::kRight ? Button::kFire : Button::kOther, true, now, keys);
  } else if (held && position < kReleasedBelow) {
    held = false;
  }
}

void PadKeys::repeat(std::int64_t now, PendingKeys& keys) {
  if (!repeating_ || nextRepeat_ > now) return;
  keys.add(kDirectionKeys[repeatingDirection_]);
  nextRepeat_ += kRepeatEvery;
  // After a stall the pace picks up again from now, rather than a burst of the repeats missed.
  if (nextRepeat_ <= now) nextRepeat_ = now + kRepeatEvery;
}

}  // namespace skyvolta
