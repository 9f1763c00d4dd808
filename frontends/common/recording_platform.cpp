#include "frontends/common/recording_platform.h"

#include <algorithm>
#include <string>

#include "frontends/common/key_script.h"

namespace skyvolta {
namespace {

constexpr std::int64_t kNanosecondsPerHundredth = kNanosecondsPerSecond / 100;

}  // namespace

std::int64_t RecordingPlatform::timeOfDay() {
  if (!timeOfDay_) {
    const std::int64_t hundredths =
        std::clamp<std::int64_t>(inner_.timeOfDay(), 0, kNanosecondsPerDay - 1) /
        kNanosecondsPerHundredth;
    timeOfDay_ = hundredths * kNanosecondsPerHundredth;
    write_(clockLine(hundredths) + "\n");
  }
  return *timeOfDay_;
}

bool RecordingPlatform::nextKeyPress(KeyPress& press) {
  if (!inner_.nextKeyPress(press)) {
    // The services take presses until there are none: what comes after waits for the next poll.
    takingAtPoll_ = false;
    return false;
  }
  const int poll = polls_ == 0 ? 0 : takingAtPoll_ ? polls_ : polls_ + 1;
  if (press.empty() && !(poll == 0 && keyWait_)) return true;
  const std::optional<std::string> name = keyScriptName(press);
  if (!name) return true;  // no keyboard gives such text, and no replay could
  timeOfDay();             // the clock line comes first, whenever the first press does
  write_(std::to_string(poll) + " " + *name + "\n");
  return true;
}

void RecordingPlatform::waitUntil(std::int64_t deadline, Wake wake) {
  try {
    inner_.waitUntil(deadline, wake);
  } catch (const ProgramEnd&) {
    noteEndFromOutside();
    throw;
  }
}

void RecordingPlatform::pumpInput() {
  try {
    inner_.pumpInput();
  } catch (const ProgramEnd&) {
    noteEndFromOutside();
    throw;
  }
  ++polls_;
  takingAtPoll_ = true;
}

void RecordingPlatform::keyWaitBegins() {
  inner_.keyWaitBegins();
  keyWait_ = true;
}

void RecordingPlatform::restoreDisplay() {
  ended_ = true;
  inner_.restoreDisplay();
}

void RecordingPlatform::noteEndFromOutside() {
  if (ended_) return;
  ended_ = true;
  // A replay has no such end and plays on from here; say so for whoever reads the script.
  write_("# stopped from outside the game after poll " + std::to_string(polls_) +
         "; a replay plays on from here\n");
}

}  // namespace skyvolta
