/*
 * Turns SDL's controller events into key presses. handle() opens and drops controllers as they
 * come and go, and passes buttons, the left stick's vertical axis and the triggers to that
 * controller's own PadKeys, which writes into the caller's PendingKeys. A waiting loop asks
 * nextRepeat() how long it may sleep and then calls repeat() for held directions. All of this
 * works on pads_, where a controller is known by its instance id.
 */
#include "frontends/sdl/gamepad.h"

#include <SDL.h>

#include <algorithm>
#include <limits>

namespace skyvolta {
namespace {

using Button = PadKeys::Button;

Button meaning(Uint8 button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return Button::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return Button::kDown;
    case SDL_CONTROLLER_BUTTON_A:
      return Button::kFire;
    case SDL_CONTROLLER_BUTTON_BACK:
      return Button::kBack;
    default:
      return Button::kOther;
  }
}

}  // namespace

bool Gamepads::start() {
  if (started_) return true;
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  return started_;
}

void Gamepads::stop() {
  // Controllers are closed first, while SDL's support for them is still up.
  for (Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  // After a full SDL_Quit() the subsystem is already gone, so only the flag is cleared.
  if (started_ && SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  }
  started_ = false;
}

// The pointer is good only until pads_ next gains or loses an entry.
Gamepads::Pad* Gamepads::find(std::int32_t instance) {
  for (Pad& pad : pads_) {
    if (pad.instance == instance) return &pad;
  }
  return nullptr;
}

bool Gamepads::handle(const SDL_Event& event, std::int64_t now, PendingKeys& keys) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      // The same controller may be announced again (at start and when opened): open it once.
      const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(event.cdevice.which);
      // An added event carries a device index, while the other events carry the instance id, hence
      // the lookup. A negative id means the index no longer names a device.
      if (instance < 0 || find(instance) != nullptr) return true;
      if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
        pads_.push_back({controller, instance, {}});
      }
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {
      const auto gone = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& pad) {
        return pad.instance == event.cdevice.which;
      });
      if (gone != pads_.end()) {
        SDL_GameControllerClose(gone->controller);
        pads_.erase(gone);  // what it held goes with it
      }
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (Pad* pad = find(event.cbutton.which)) {
        pad->keys.button(meaning(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN, now,
                         keys);
      }
      return true;
    case SDL_CONTROLLERAXISMOTION:
      if (Pad* pad = find(event.caxis.which)) {
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
          pad->keys.stick(event.caxis.value, now, keys);
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT) {
          pad->keys.trigger(PadKeys::Trigger::kRight, event.caxis.value, now, keys);
        } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT) {
          pad->keys.trigger(PadKeys::Trigger::kLeft, event.caxis.value, now, keys);
        }
      }
      return true;
    default:
      return false;
  }
}

void Gamepads::repeat(std::int64_t now, PendingKeys& keys) {
  for (Pad& pad : pads_) pad.keys.repeat(now, keys);
}

// With no controllers this is the largest time there is, so it drops out of the caller's minimum.
std::int64_t Gamepads::nextRepeat() const {
  std::int64_t next = std::numeric_limits<std::int64_t>::max();
  for (const Pad& pad : pads_) next = std::min(next, pad.keys.nextRepeat());
  return next;
}

}  // namespace skyvolta
