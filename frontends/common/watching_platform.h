#pragma once

// Plays a key script into the game in real time, as if its keys were pressed, over a front-end
// that shows it: the title, the pauses and the end screens at the game's own pace. It sits
// between the services and the front-end and passes the display and the clocks on. The player's
// own presses never reach the game; Esc ends the watch with status 0.

#include <cstdint>

#include "frontends/common/key_schedule.h"
#include "frontends/common/key_script.h"
#include "platform/platform.h"

namespace skyvolta {

class WatchingPlatform final : public Platform {
 public:
  // How long into the title's wait its presses (POLL 0) come: a script does not say how long
  // the title stood, and this long it can be seen.
  static constexpr std::int64_t kTitleSeen = kNanosecondsPerSecond;

  // The game is seeded with the script's CLOCK, or with midnight as a replay is.
  WatchingPlatform(Platform& display, const KeyScript& script);

  void present(const std::uint8_t* page) override { display_.present(page); }
  bool nextKeyPress(KeyPress& press) override;
  std::int64_t now() override { return display_.now(); }
  void waitUntil(std::int64_t deadline, Wake wake) override;
  std::int64_t timeOfDay() override { return timeOfDay_; }
  void restoreDisplay() override { display_.restoreDisplay(); }
  void pumpInput() override;
  void keyWaitBegins() override;

 private:
  // Takes the player's presses from the front-end and drops them, noting an Esc.
  void dropPlayersKeys();
  // Ends the program once the player has pressed Esc.
  void endOnEsc() const;

  Platform& display_;
  KeySchedule keys_{kTitleSeen};
  std::int64_t timeOfDay_ = 0;
  bool escPressed_ = false;
};

}  // namespace skyvolta
