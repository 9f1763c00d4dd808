/*
 * Pages are copied and handed to an observer, and waits jump the virtual clock straight to their
 * end instead of sleeping.
 */
#include "frontends/headless/headless_platform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace skyvolta {

HeadlessPlatform::HeadlessPlatform(double secondsOfDay) {
  const double ns = std::nearbyint(secondsOfDay * static_cast<double>(kNanosecondsPerSecond));
  // Anything outside the day (or NaN) is taken as midnight.
  if (ns >= 0 && ns < static_cast<double>(kNanosecondsPerDay)) {
    timeOfDay_ = static_cast<std::int64_t>(ns);
  }
}

void HeadlessPlatform::present(const std::uint8_t* page) {
  std::memcpy(lastShown_.data(), page, lastShown_.size());
  ++presents_;
  if (observer_) observer_(lastShown_);
}

void HeadlessPlatform::waitUntil(std::int64_t deadline, Wake wake) {
  const std::int64_t next = wake == Wake::kAtDeadlineOrKeyPress ? keys_.nextTime() : deadline;
  // The outer max keeps the clock from going back: at 50, a deadline of 30 leaves it at 50. A key
  // due at 60 ends a key wait until 90 at 60.
  clock_ = std::max(clock_, std::min(deadline, next));
  keys_.advance(clock_);
}

}  // namespace skyvolta
