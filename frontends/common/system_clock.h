#pragma once

// The system's clocks as the platform contract has them, for the live front-ends.

#include <cstdint>

namespace skyvolta {

// A monotonic clock in nanoseconds.
std::int64_t monotonicNanoseconds();
// The local time of day in nanoseconds since midnight, 0 to below a day.
std::int64_t localTimeOfDay();

}  // namespace skyvolta
