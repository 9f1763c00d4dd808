/*
 * Reads the steady clock, which setting the system time does not move, and the real-time clock,
 * broken down in the local time zone, for the time of day.
 */
#include "frontends/common/system_clock.h"

#include <time.h>

#include <algorithm>
#include <chrono>

#include "platform/platform.h"

namespace skyvolta {

std::int64_t monotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t localTimeOfDay() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // 13:30:05 gives (13 * 60 + 30) * 60 + 5 = 48605.
  const std::int64_t seconds = (local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec;
  // A leap second (tm_sec 60) stays in the day's last second.
  return std::min(seconds * kNanosecondsPerSecond + ts.tv_nsec, kNanosecondsPerDay - 1);
}

}  // namespace skyvolta
