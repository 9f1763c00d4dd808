#pragma once

// A deterministic machine for tests and replays: a virtual clock that moves only while the
// program waits, key presses scheduled in advance, and every shown page handed to an observer.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "frontends/common/key_schedule.h"
#include "platform/platform.h"

namespace skyvolta {

class HeadlessPlatform final : public Platform {
 public:
  using Page = std::array<std::uint8_t, kPageSize>;

  // The time of day the machine reports, in seconds since midnight, taken to the nearest
  // nanosecond (so 38778.38 is 38778.38, not the double just below it).
  explicit HeadlessPlatform(double secondsOfDay = 0.0);

  // The time of day the machine reports, exactly.
  void setTimeOfDay(std::int64_t nanoseconds) { timeOfDay_ = nanoseconds; }

  // The key arrives just before the poll-th keyboard poll (counted from 1); presses for the same
  // poll arrive in the order they were scheduled.
  void pressAtPoll(int poll, KeyPress press) { keys_.atPoll(poll, press); }
  // The key arrives 1 ms into the next wait for a key (the title's wait, in the game).
  void pressDuringKeyWait(KeyPress press) { keys_.duringKeyWait(press); }
  // The key arrives when the virtual clock reaches `time`.
  void pressAt(std::int64_t time, KeyPress press) { keys_.atTime(time, press, clock_); }

  // Called with every shown page, after it is kept as lastShown(); replaces the one before.
  void onPresent(std::function<void(const Page&)> observer) { observer_ = std::move(observer); }
  // The observer of shown pages, so that another can be added in front of it.
  const std::function<void(const Page&)>& presentObserver() const { return observer_; }

  const Page& lastShown() const { return lastShown_; }
  int presents() const { return presents_; }
  int polls() const { return keys_.polls(); }
  bool displayRestored() const { return restored_; }

  void present(const std::uint8_t* page) override;
  bool nextKeyPress(KeyPress& press) override { return keys_.take(press, clock_); }
  std::int64_t now() override { return clock_; }
  void waitUntil(std::int64_t deadline, Wake wake) override;
  std::int64_t timeOfDay() override { return timeOfDay_; }
  void restoreDisplay() override { restored_ = true; }
  void pumpInput() override { keys_.pollBegins(clock_); }
  void keyWaitBegins() override { keys_.keyWaitBegins(clock_); }

 private:
  // Presses during the wait for a key arrive this long into it.
  static constexpr std::int64_t kKeyWaitDelay = 1'000'000;

  std::int64_t timeOfDay_ = 0;
  std::int64_t clock_ = 0;
  int presents_ = 0;
  bool restored_ = false;
  KeySchedule keys_{kKeyWaitDelay};
  Page lastShown_{};
  std::function<void(const Page&)> observer_;
};

}  // namespace skyvolta
