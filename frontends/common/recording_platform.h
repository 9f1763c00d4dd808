#pragma once

// Writes a game down as a key script while it is played, so that a replay plays it again page
// for page. It sits between the services and a front-end and passes every call on.
//
// The script starts with the time of day the game was seeded with; then each press the services
// take has a line at the poll it is queued for. The services take presses in at each poll (after
// pumpInput) and in every wait between polls: a press taken in at poll N joins the queue that
// poll N reads, one taken in later the queue of poll N + 1, which is where a replay releases
// them, in the same order. Every press before the first poll is 0, the title's wait: one that
// came before the wait began is already queued when it begins and does not end it, while in a
// replay it does; that changes how long the title stood, never a page. A press without key text
// (Shift alone) is written only during the title's wait, which it ends; elsewhere it does nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace skyvolta {

class RecordingPlatform final : public Platform {
 public:
  // `write` gets each line, newline included, at the moment it is known.
  RecordingPlatform(Platform& inner, std::function<void(std::string_view)> write)
      : inner_(inner), write_(std::move(write)) {}

  void present(const std::uint8_t* page) override { inner_.present(page); }
  bool nextKeyPress(KeyPress& press) override;
  std::int64_t now() override { return inner_.now(); }
  void waitUntil(std::int64_t deadline, Wake wake) override;
  // The time of day is read once and written down; every later call gives the same time, to
  // the hundredth the game is seeded with, as a replay does.
  std::int64_t timeOfDay() override;
  void restoreDisplay() override;
  void pumpInput() override;
  void keyWaitBegins() override;

 private:
  void noteEndFromOutside();

  Platform& inner_;
  std::function<void(std::string_view)> write_;
  std::optional<std::int64_t> timeOfDay_;
  int polls_ = 0;
  bool takingAtPoll_ = false;  // the presses taken now are read by the poll that just began
  bool keyWait_ = false;       // the title's wait has begun
  bool ended_ = false;         // the display was given back: the game ended itself
};

}  // namespace skyvolta
