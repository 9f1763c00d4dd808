#pragma once

// A deterministic machine for tests and replays: a virtual clock that moves only while the
// program waits, key presses scheduled in advance, and every shown page handed to an observer.

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "services/platform/platform.h"

namespace skyvolta {

class HeadlessPlatform final : public Platform {
 public:
  using Page = std::array<std::uint8_t, kPageSize>;

  explicit HeadlessPlatform(double timeOfDay = 0.0) : timeOfDay_(timeOfDay) {}

  // The key arrives just before the poll-th keyboard poll (counted from 1); presses for the same
  // poll arrive in the order they were scheduled.
  void pressAtPoll(int poll, KeyPress press);
  // The key arrives 1 ms into the next wait for a key (the title's wait, in the game).
  void pressDuringKeyWait(KeyPress press);
  // The key arrives when the virtual clock reaches `time`.
  void pressAt(std::int64_t time, KeyPress press);

  // Called with every shown page, after it is kept as lastShown().
  void onPresent(std::function<void(const Page&)> observer) { observer_ = std::move(observer); }

  const Page& lastShown() const { return lastShown_; }
  int presents() const { return presents_; }
  int polls() const { return polls_; }
  bool displayRestored() const { return restored_; }

  void present(const std::uint8_t* page) override;
  bool nextKeyPress(KeyPress& press) override;
  std::int64_t now() override { return clock_; }
  void waitUntil(std::int64_t deadline) override;
  double timeOfDay() override { return timeOfDay_; }
  void restoreDisplay() override { restored_ = true; }
  void beforePoll() override { ++polls_; }
  void keyWaitBegins() override;

 private:
  struct Scheduled {
    enum Kind { kPoll, kTime, kKeyWait } kind;
    std::int64_t when;  // poll number or clock time; for kKeyWait set once the wait begins
    KeyPress press;
  };
  bool due(const Scheduled& s) const;
  std::int64_t nextArrival() const;
  void schedule(Scheduled s);
  void refreshFirstDue();

  double timeOfDay_;
  std::int64_t clock_ = 0;
  int polls_ = 0;
  int presents_ = 0;
  bool restored_ = false;
  std::vector<Scheduled> scheduled_;  // in the order they were scheduled
  std::vector<bool> taken_;
  // No key not yet taken falls due before this poll or this moment, so that the many polls and
  // waits with nothing due need not look through the whole schedule.
  std::int64_t firstPollDue_ = std::numeric_limits<std::int64_t>::max();
  std::int64_t firstTimeDue_ = std::numeric_limits<std::int64_t>::max();
  Page lastShown_{};
  std::function<void(const Page&)> observer_;
};

}  // namespace skyvolta
