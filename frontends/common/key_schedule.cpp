/*
 * Keeps presses in three lists, by poll number, by clock time and for the next key wait, and moves
 * those that fall due into one arrival queue, which take() empties. Scheduling only appends and
 * clears sorted_; the next release or nextTime() sorts what is still pending. The lists are
 * consumed by advancing cursors, and one counter numbers the presses of all three kinds, which
 * settles ties between them.
 */
#include "frontends/common/key_schedule.h"

#include <algorithm>

namespace skyvolta {
namespace {

// Room for `count` items, grown by doubling, so that scheduling n keys takes time linear in n.
template <typename T>
void makeRoom(std::vector<T>& items, std::size_t count) {
  if (items.capacity() < count) items.reserve(std::max(count, 2 * items.capacity()));
}

}  // namespace

void KeySchedule::atPoll(int poll, KeyPress press) {
  byPoll_.push_back({poll, scheduledCount_++, press});
  // arrived_ is never shortened, so room for every press ever scheduled means that releaseDue()
  // can append without allocating.
  makeRoom(arrived_, static_cast<std::size_t>(scheduledCount_));
  sorted_ = false;
}

void KeySchedule::duringKeyWait(KeyPress press) {
  duringKeyWait_.push_back({0, scheduledCount_++, press});
  makeRoom(arrived_, static_cast<std::size_t>(scheduledCount_));
  // Room for it among the timed presses, so that the wait itself allocates nothing.
  makeRoom(byTime_, byTime_.size() + duringKeyWait_.size());
  sorted_ = false;
}

void KeySchedule::atTime(std::int64_t time, KeyPress press, std::int64_t now) {
  // With time 50 and now 80 the press is stored at 80, where it sorts after one held for 70.
  byTime_.push_back({std::max(time, now), scheduledCount_++, press});
  makeRoom(arrived_, static_cast<std::size_t>(scheduledCount_));
  sorted_ = false;
}

void KeySchedule::addScript(const std::vector<ScriptedKey>& keys) {
  for (const ScriptedKey& key : keys) {
    if (key.poll == 0) {
      duringKeyWait(key.press);
    } else {
      atPoll(static_cast<int>(key.poll), key.press);
    }
  }
}

void KeySchedule::sortSchedule() {
  if (sorted_) return;
  const auto earlier = [](const Scheduled& a, const Scheduled& b) {
    return a.when != b.when ? a.when < b.when : a.order < b.order;
  };
  // Sorting starts at the cursor: moving entries that were already released would release some
  // twice and lose others.
  std::sort(byPoll_.begin() + static_cast<std::ptrdiff_t>(nextByPoll_), byPoll_.end(), earlier);
  std::sort(byTime_.begin() + static_cast<std::ptrdiff_t>(nextByTime_), byTime_.end(), earlier);
  sorted_ = true;
}

void KeySchedule::releaseDue(std::int64_t now) {
  sortSchedule();
  // Presses of both kinds that fall due together arrive in the order they were scheduled.
  for (;;) {
    const bool timeDue = nextByTime_ < byTime_.size() && byTime_[nextByTime_].when <= now;
    const bool pollDue = nextByPoll_ < byPoll_.size() && byPoll_[nextByPoll_].when <= polls_;
    if (!timeDue && !pollDue) return;
    // A poll number cannot be compared with a clock time, so when both kinds are due only their
    // order numbers decide.
    const bool takeTime =
        timeDue && (!pollDue || byTime_[nextByTime_].order < byPoll_[nextByPoll_].order);
    arrived_.push_back(takeTime ? byTime_[nextByTime_++].press : byPoll_[nextByPoll_++].press);
  }
}

void KeySchedule::pollBegins(std::int64_t now) {
  // Counted before the release, so that a press for poll 1 is due in the first poll.
  ++polls_;
  releaseDue(now);
}

void KeySchedule::keyWaitBegins(std::int64_t now) {
  if (duringKeyWait_.empty()) return;
  for (const Scheduled& s : duringKeyWait_) {
    // The order number from scheduling is kept, so the press still precedes later ones due at the
    // same instant.
    byTime_.push_back({now + keyWaitDelay_, s.order, s.press});
  }
  duringKeyWait_.clear();
  sorted_ = false;
}

bool KeySchedule::take(KeyPress& press, std::int64_t now) {
  releaseDue(now);
  if (arrivedHead_ == arrived_.size()) return false;
  press = arrived_[arrivedHead_++];
  return true;
}

bool KeySchedule::ready(std::int64_t now) {
  releaseDue(now);
  return arrivedHead_ < arrived_.size();
}

std::int64_t KeySchedule::nextTime() {
  sortSchedule();
  // Nothing is released here, so the time returned may already have passed.
  return nextByTime_ < byTime_.size() ? byTime_[nextByTime_].when : kNever;
}

}  // namespace skyvolta
