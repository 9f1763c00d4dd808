#pragma once

// The window's game controllers, through SDL's game controller support: each one plugged in is
// opened, each one pulled out forgotten, and their buttons and sticks become key presses (see
// frontends/common/pad_keys.h for what each one gives).

#include <cstdint>
#include <vector>

#include "frontends/common/pad_keys.h"
#include "frontends/common/pending_keys.h"

union SDL_Event;
struct _SDL_GameController;

namespace skyvolta {

class Gamepads {
 public:
  Gamepads() = default;
  Gamepads(const Gamepads&) = delete;
  Gamepads& operator=(const Gamepads&) = delete;
  ~Gamepads() { stop(); }

  // Starts SDL's game controller support; the controllers already there come as events. False
  // when it is not to be had: the keyboard plays on alone.
  bool start();
  // Closes the controllers and SDL's support for them.
  void stop();
  // Takes a controller event; false when the event is none of theirs.
  bool handle(const SDL_Event& event, std::int64_t now, PendingKeys& keys);
  // The repeats of held directions that are due by `now`.
  void repeat(std::int64_t now, PendingKeys& keys);
  // When the next repeat is due; a time that never comes when nothing repeats.
  std::int64_t nextRepeat() const;
  // How many controllers are open.
  int count() const { return static_cast<int>(pads_.size()); }

 private:
  struct Pad {
    _SDL_GameController* controller;
    std::int32_t instance;
    PadKeys keys;
  };
  Pad* find(std::int32_t instance);

  bool started_ = false;
  std::vector<Pad> pads_;
};

}  // namespace skyvolta
