/*
 * Replays scheduled key presses against a virtual clock and a poll counter. Presses stay in one
 * list and are marked taken when nextKeyPress() hands them out. waitUntil() moves the clock,
 * jumping to the deadline or the next timed arrival, so waiting takes no real time.
 */
#include "services/platform/headless/headless.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace skyvolta {
namespace {
// Above zero because nextArrival() looks only at moments later than the clock.
constexpr std::int64_t kKeyWaitDelay = 1'000'000;  // 1 ms into the wait
constexpr std::int64_t kUnset = std::numeric_limits<std::int64_t>::max();
}  // namespace

void HeadlessPlatform::schedule(Scheduled s) {
  std::int64_t& first = s.kind == Scheduled::kPoll ? firstPollDue_ : firstTimeDue_;
  first = std::min(first, s.when);
  scheduled_.push_back(s);
  taken_.push_back(false);
}

void HeadlessPlatform::pressAtPoll(int poll, KeyPress press) {
  schedule({Scheduled::kPoll, poll, press});
}

// kUnset keeps the key from falling due until keyWaitBegins() gives it a real moment.
void HeadlessPlatform::pressDuringKeyWait(KeyPress press) {
  schedule({Scheduled::kKeyWait, kUnset, press});
}

void HeadlessPlatform::pressAt(std::int64_t time, KeyPress press) {
  schedule({Scheduled::kTime, time, press});
}

void HeadlessPlatform::refreshFirstDue() {
  firstPollDue_ = kUnset;
  firstTimeDue_ = kUnset;
  for (std::size_t i = 0; i < scheduled_.size(); ++i) {
    if (taken_[i]) continue;
    const Scheduled& s = scheduled_[i];
    std::int64_t& first = s.kind == Scheduled::kPoll ? firstPollDue_ : firstTimeDue_;
    first = std::min(first, s.when);
  }
}

void HeadlessPlatform::present(const std::uint8_t* page) {
  std::memcpy(lastShown_.data(), page, lastShown_.size());
  ++presents_;
  if (observer_) observer_(lastShown_);
}

bool HeadlessPlatform::due(const Scheduled& s) const {
  return s.kind == Scheduled::kPoll ? s.when <= polls_ : s.when <= clock_;
}

bool HeadlessPlatform::nextKeyPress(KeyPress& press) {
  if (firstPollDue_ > polls_ && firstTimeDue_ > clock_) return false;
  // Presses come out in arrival order: earliest moment first, then the order of scheduling.
  std::size_t best = scheduled_.size();
  for (std::size_t i = 0; i < scheduled_.size(); ++i) {
    if (taken_[i] || !due(scheduled_[i])) continue;
    if (best == scheduled_.size()) {
      best = i;
      continue;
    }
    const Scheduled& a = scheduled_[i];
    const Scheduled& b = scheduled_[best];
    // A poll number does not compare with a clock time, so the first due press found fixes the
    // kind, and only an earlier one of that kind replaces it.
    if (a.kind == b.kind && a.when < b.when) best = i;
  }
  if (best == scheduled_.size()) return false;
  taken_[best] = true;
  press = scheduled_[best].press;
  refreshFirstDue();
  return true;
}

std::int64_t HeadlessPlatform::nextArrival() const {
  if (firstTimeDue_ > clock_) return firstTimeDue_;
  std::int64_t next = kUnset;
  // The earliest timed key is already due but not taken, so look past it for one still to come.
  for (std::size_t i = 0; i < scheduled_.size(); ++i) {
    const Scheduled& s = scheduled_[i];
    if (!taken_[i] && s.kind != Scheduled::kPoll && s.when > clock_) next = std::min(next, s.when);
  }
  return next;
}

void HeadlessPlatform::keyWaitBegins() {
  for (std::size_t i = 0; i < scheduled_.size(); ++i) {
    Scheduled& s = scheduled_[i];
    if (!taken_[i] && s.kind == Scheduled::kKeyWait && s.when == kUnset) {
      s.when = clock_ + kKeyWaitDelay;
    }
  }
  refreshFirstDue();
}

void HeadlessPlatform::waitUntil(std::int64_t deadline) {
  // With the clock at 5, a deadline of 20 and a key at 8, it stops at 8; a deadline of 3 leaves it
  // at 5, as the clock must not run back.
  clock_ = std::max(clock_, std::min(deadline, nextArrival()));
}

}  // namespace skyvolta
