/*
 * Keeps presses in one queue that gives up only its front, so a press still awaiting text holds
 * back complete ones behind it. Text, a correction of the newest press or a passed deadline ends a
 * wait, and the entry then goes out with whatever press it holds. take() never looks at the clock,
 * so settle() must run first for an expired wait to end.
 */
#include "frontends/common/pending_keys.h"

#include <limits>
#include <vector>

namespace skyvolta {

void PendingKeys::keyDown(const KeyOutcome& outcome, std::int64_t now) {
  // A new key: the text of the one before, if it was going to come, would have come by now.
  settle(std::numeric_limits<std::int64_t>::max());
  swallowText_ = outcome.kind != KeyOutcome::Kind::kPressFromText;
  switch (outcome.kind) {
    case KeyOutcome::Kind::kPress:
      add(outcome.press);
      break;
    case KeyOutcome::Kind::kPressFromText:
      addAwaiting(KeyPress::noText(), now + kTextGrace);
      break;
    case KeyOutcome::Kind::kToggleFullscreen:
    case KeyOutcome::Kind::kNothing:
      break;
  }
}

void PendingKeys::text(std::string_view utf8) {
  if (swallowText_) return;
  const std::vector<KeyPress> presses = textPresses(utf8);
  auto next = presses.begin();
  for (Pending& p : keys_) {
    if (!p.awaiting) continue;
    // Text that yields no press still ends the wait, leaving the fallback in place.
    if (next != presses.end()) p.press = *next++;
    p.awaiting = false;
    break;
  }
  // For "ab" with one press waiting, 'a' completes it and 'b' is queued here.
  for (; next != presses.end(); ++next) add(*next);
}

void PendingKeys::completeNewest(KeyPress press) {
  if (keys_.empty() || !keys_.back().awaiting) return;
  keys_.back().press = press;
  keys_.back().awaiting = false;
}

void PendingKeys::dropNewest() {
  if (!keys_.empty() && keys_.back().awaiting) keys_.pop_back();
}

void PendingKeys::settle(std::int64_t at) {
  for (Pending& p : keys_) {
    if (p.awaiting && p.giveUpAt <= at) p.awaiting = false;
  }
}

bool PendingKeys::take(KeyPress& press) {
  if (!ready()) return false;
  press = keys_.front().press;
  keys_.pop_front();
  return true;
}

std::int64_t PendingKeys::nextDeadline() const {
  for (const Pending& p : keys_) {
    if (p.awaiting) return p.giveUpAt;
  }
  return std::numeric_limits<std::int64_t>::max();
}

}  // namespace skyvolta
