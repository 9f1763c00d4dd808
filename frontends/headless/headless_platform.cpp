#include "frontends/headless/headless_platform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace skyvolta {
namespace {
constexpr std::int64_t kKeyWaitDelay = 1'000'000;  // 1 ms into the wait

// Room for `count` items, grown by doubling, so that scheduling n keys takes time linear in n.
template <typename T>
void makeRoom(std::vector<T>& items, std::size_t count) {
  if (items.capacity() < count) items.reserve(std::max(count, 2 * items.capacity()));
}
}  // namespace

HeadlessPlatform::HeadlessPlatform(double secondsOfDay) {
  const double ns = std::nearbyint(secondsOfDay * static_cast<double>(kNanosecondsPerSecond));
  // Anything outside the day (or NaN) is taken as midnight.
  if (ns >= 0 && ns < static_cast<double>(kNanosecondsPerDay)) {
    timeOfDay_ = static_cast<std::int64_t>(ns);
  }
}

void HeadlessPlatform::pressAtPoll(int poll, KeyPress press) {
  byPoll_.push_back({poll, scheduledCount_++, press});
  makeRoom(arrived_, static_cast<std::size_t>(scheduledCount_));
  sorted_ = false;
}

void HeadlessPlatform::pressDuringKeyWait(KeyPress press) {
  duringKeyWait_.push_back({0, scheduledCount_++, press});
  makeRoom(arrived_, static_cast<std::size_t>(scheduledCount_));
  // Room for it among the timed presses, so that the wait itself allocates nothing.
  makeRoom(byTime_, byTime_.size() + duringKeyWait_.size());
  sorted_ = false;
}

void HeadlessPlatform::pressAt(std::int64_t time, KeyPress press) {
  // A press scheduled while the program runs must not land before presses already queued.
  byTime_.push_back({std::max(time, clock_), scheduledCount_++, press});
  makeRoom(arrived_, static_cast<std::size_t>(scheduledCount_));
  sorted_ = false;
}

void HeadlessPlatform::sortSchedule() {
  if (sorted_) return;
  const auto earlier = [](const Scheduled& a, const Scheduled& b) {
    return a.when != b.when ? a.when < b.when : a.order < b.order;
  };
  std::sort(byPoll_.begin() + static_cast<std::ptrdiff_t>(nextByPoll_), byPoll_.end(), earlier);
  std::sort(byTime_.begin() + static_cast<std::ptrdiff_t>(nextByTime_), byTime_.end(), earlier);
  sorted_ = true;
}

void HeadlessPlatform::releaseDue() {
  sortSchedule();
  // Presses of both kinds that fall due together arrive in the order they were scheduled.
  for (;;) {
    const bool timeDue = nextByTime_ < byTime_.size() && byTime_[nextByTime_].when <= clock_;
    const bool pollDue = nextByPoll_ < byPoll_.size() && byPoll_[nextByPoll_].when <= polls_;
    if (!timeDue && !pollDue) return;
    const bool takeTime =
        timeDue && (!pollDue || byTime_[nextByTime_].order < byPoll_[nextByPoll_].order);
    arrived_.push_back(takeTime ? byTime_[nextByTime_++].press : byPoll_[nextByPoll_++].press);
  }
}

void HeadlessPlatform::present(const std::uint8_t* page) {
  std::memcpy(lastShown_.data(), page, lastShown_.size());
  ++presents_;
  if (observer_) observer_(lastShown_);
}

bool HeadlessPlatform::nextKeyPress(KeyPress& press) {
  releaseDue();
  if (arrivedHead_ == arrived_.size()) return false;
  press = arrived_[arrivedHead_++];
  return true;
}

void HeadlessPlatform::pumpInput() {
  ++polls_;
  releaseDue();
}

void HeadlessPlatform::keyWaitBegins() {
  if (duringKeyWait_.empty()) return;
  for (const Scheduled& s : duringKeyWait_)
    byTime_.push_back({clock_ + kKeyWaitDelay, s.order, s.press});
  duringKeyWait_.clear();
  sorted_ = false;
}

void HeadlessPlatform::waitUntil(std::int64_t deadline, Wake wake) {
  sortSchedule();
  std::int64_t next = std::numeric_limits<std::int64_t>::max();
  if (wake == Wake::kAtDeadlineOrKeyPress && nextByTime_ < byTime_.size()) {
    next = byTime_[nextByTime_].when;
  }
  clock_ = std::max(clock_, std::min(deadline, next));
  releaseDue();
}

}  // namespace skyvolta
