#pragma once

// Key presses held back until their moment: a keyboard poll, a time on a clock, or a while into
// the next wait for a key. The headless machine replays scripts with it in virtual time and a
// watched game in real time. Pure: the caller counts the polls and passes the clock.

#include <cstdint>
#include <limits>
#include <vector>

#include "frontends/common/key_script.h"
#include "platform/platform.h"

namespace skyvolta {

class KeySchedule {
 public:
  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

  // Presses for the wait for a key arrive `keyWaitDelay` nanoseconds after it begins.
  explicit KeySchedule(std::int64_t keyWaitDelay) : keyWaitDelay_(keyWaitDelay) {}

  // The press arrives just before the poll-th keyboard poll (counted from 1); presses due at the
  // same moment arrive in the order they were scheduled.
  void atPoll(int poll, KeyPress press);
  // The press arrives keyWaitDelay into the next wait for a key (the title's, in the game).
  void duringKeyWait(KeyPress press);
  // The press arrives when the clock reaches `time`, and never before `now`: a press scheduled
  // while the program runs does not overtake those already due.
  void atTime(std::int64_t time, KeyPress press, std::int64_t now);
  // A script's presses: POLL 0 during the wait for a key, the others at their polls.
  void addScript(const std::vector<ScriptedKey>& keys);

  // A keyboard poll begins at `now`: it is counted, and what falls due arrives.
  void pollBegins(std::int64_t now);
  // The wait for a key begins at `now`: the presses held for it fall due keyWaitDelay later.
  void keyWaitBegins(std::int64_t now);
  // The clock has reached `now`: what falls due by then arrives.
  void advance(std::int64_t now) { releaseDue(now); }
  // Takes the oldest press that has arrived by `now`; false when none has.
  bool take(KeyPress& press, std::int64_t now);
  // Whether take() would give a press at `now`.
  bool ready(std::int64_t now);
  // When the next timed press falls due; kNever when none is held for a time.
  std::int64_t nextTime();

  // Keyboard polls begun so far.
  int polls() const { return polls_; }

 private:
  struct Scheduled {
    std::int64_t when;  // poll number or clock time
    int order;          // presses due at the same moment arrive in the order scheduled
    KeyPress press;
  };
  void sortSchedule();
  void releaseDue(std::int64_t now);

  std::int64_t keyWaitDelay_;
  int polls_ = 0;
  bool sorted_ = true;
  int scheduledCount_ = 0;
  // Each kind in arrival order, with a cursor at the first press not yet arrived.
  std::vector<Scheduled> byPoll_, byTime_, duringKeyWait_;
  std::size_t nextByPoll_ = 0, nextByTime_ = 0;
  // Presses that arrived and were not taken yet, oldest first from arrivedHead_.
  std::vector<KeyPress> arrived_;
  std::size_t arrivedHead_ = 0;
};

}  // namespace skyvolta
