/*
 * Feeds a script's keys to the game while the wrapped display runs in real time. pumpInput and
 * keyWaitBegins tell the schedule in keys_ when a poll or a key wait starts, and nextKeyPress
 * takes what is due by the display's clock. An Esc noted while the player's presses are drained
 * ends the program from waitUntil or pumpInput.
 */
#include "frontends/common/watching_platform.h"

#include <algorithm>

namespace skyvolta {
namespace {

constexpr KeyPress kEsc = KeyPress::text(27);

}  // namespace

WatchingPlatform::WatchingPlatform(Platform& display, const KeyScript& script)
    : display_(display), timeOfDay_(script.clock.value_or(0) * (kNanosecondsPerSecond / 100)) {
  keys_.addScript(script.keys);
}

void WatchingPlatform::dropPlayersKeys() {
  KeyPress press;
  while (display_.nextKeyPress(press)) {
    if (press == kEsc) escPressed_ = true;
  }
}

void WatchingPlatform::endOnEsc() const {
  if (escPressed_) throw ProgramEnd{0};
}

bool WatchingPlatform::nextKeyPress(KeyPress& press) {
  dropPlayersKeys();
  return keys_.take(press, display_.now());
}

void WatchingPlatform::waitUntil(std::int64_t deadline, Wake wake) {
  const bool byKey = wake == Wake::kAtDeadlineOrKeyPress;
  for (;;) {
    // The front-end wakes for the player's keys too; those are dropped and the wait goes on.
    std::int64_t until = deadline;
    // A scripted key already due gives a deadline of 0, so that input is still drained and Esc
    // checked once before the return.
    if (byKey) until = keys_.ready(display_.now()) ? 0 : std::min(deadline, keys_.nextTime());
    display_.waitUntil(until, wake);
    dropPlayersKeys();
    endOnEsc();
    const std::int64_t now = display_.now();
    if (now >= deadline || (byKey && keys_.ready(now))) return;
  }
}

void WatchingPlatform::pumpInput() {
  display_.pumpInput();
  dropPlayersKeys();
  endOnEsc();
  keys_.pollBegins(display_.now());
}

void WatchingPlatform::keyWaitBegins() {
  display_.keyWaitBegins();
  keys_.keyWaitBegins(display_.now());
}

}  // namespace skyvolta
