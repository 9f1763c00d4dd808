/*
 * Runs the window's input and its waiting. waitUntil() alternates between pump(), which empties
 * SDL's queue through handle(), and a sleep that ends at the nearest thing due. Key presses go
 * through describe() and translateKeyDown() into keys_, which the controllers feed too and
 * nextKeyPress() empties. Stop requests and a closed window leave by an exception, so callers of
 * waitUntil() and pump() must be ready to unwind.
 */
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <limits>

#include "frontends/common/pc_keys.h"
#include "frontends/common/stop_signals.h"
#include "frontends/common/system_clock.h"
#include "frontends/sdl/sdl_platform.h"
#include "frontends/sdl/x11_errors.h"

namespace skyvolta {
namespace {

// The longest single sleep; a signal normally cuts it short, this bounds the case where it
// does not.
constexpr int kLongestSleepMs = 250;

[[noreturn]] void endNow() {
  throw ProgramEnd{0};
}

KeyEvent describe(const SDL_KeyboardEvent& key) {
  using Key = KeyEvent::Key;
  KeyEvent e;
  const SDL_Scancode sc = key.keysym.scancode;
  const SDL_Keycode sym = key.keysym.sym;
  const Uint16 mod = key.keysym.mod;
  e.shift = (mod & KMOD_SHIFT) != 0;
  e.ctrl = (mod & KMOD_CTRL) != 0;
  e.alt = (mod & KMOD_LALT) != 0;
  e.altGr = (mod & (KMOD_RALT | KMOD_MODE)) != 0;
  e.numLock = (mod & KMOD_NUM) != 0;
  e.repeat = key.repeat != 0;
  // Keys without a character, such as the arrows, have SDLK_SCANCODE_MASK set in their keycode;
  // their symbol keeps its default.
  if ((sym & SDLK_SCANCODE_MASK) == 0 && sym > 0) e.symbol = static_cast<char32_t>(sym);

  // The letter comes from the key's place on the board, not from the layout; what the layout makes
  // of it is in e.symbol.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    e.key = Key::kLetter;
    e.number = sc - SDL_SCANCODE_A;
  } else if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
    // SDL numbers these keys 1 to 9 and then 0, so the 0 key gives (9 + 1) % 10 = 0. The keypad
    // below runs in the same order.
    e.key = Key::kDigit;
    e.number = (sc - SDL_SCANCODE_1 + 1) % 10;
  } else if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) {
    e.key = Key::kFunction;
    e.number = sc - SDL_SCANCODE_F1 + 1;
  } else if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_0) {
    e.key = Key::kKeypadDigit;
    e.number = (sc - SDL_SCANCODE_KP_1 + 1) % 10;
  } else if (sc >= SDL_SCANCODE_LCTRL && sc <= SDL_SCANCODE_RGUI) {
    e.key = Key::kModifier;
  } else {
    switch (sc) {
      case SDL_SCANCODE_KP_PERIOD:
        e.key = Key::kKeypadPeriod;
        break;
      case SDL_SCANCODE_RETURN:
        e.key = Key::kEnter;
        break;
      case SDL_SCANCODE_KP_ENTER:
        e.key = Key::kKeypadEnter;
        break;
      case SDL_SCANCODE_ESCAPE:
        e.key = Key::kEscape;
        break;
      case SDL_SCANCODE_BACKSPACE:
        e.key = Key::kBackspace;
        break;
      case SDL_SCANCODE_TAB:
        e.key = Key::kTab;
        break;
      case SDL_SCANCODE_UP:
        e.key = Key::kUp;
        break;
      case SDL_SCANCODE_DOWN:
        e.key = Key::kDown;
        break;
      case SDL_SCANCODE_LEFT:
        e.key = Key::kLeft;
        break;
      case SDL_SCANCODE_RIGHT:
        e.key = Key::kRight;
        break;
      case SDL_SCANCODE_HOME:
        e.key = Key::kHome;
        break;
      case SDL_SCANCODE_END:
        e.key = Key::kEnd;
        break;
      case SDL_SCANCODE_PAGEUP:
        e.key = Key::kPageUp;
        break;
      case SDL_SCANCODE_PAGEDOWN:
        e.key = Key::kPageDown;
        break;
      case SDL_SCANCODE_INSERT:
        e.key = Key::kInsert;
        break;
      case SDL_SCANCODE_DELETE:
        e.key = Key::kDelete;
        break;
      case SDL_SCANCODE_CAPSLOCK:
      case SDL_SCANCODE_NUMLOCKCLEAR:
      case SDL_SCANCODE_SCROLLLOCK:
      case SDL_SCANCODE_MODE:
        e.key = Key::kModifier;
        break;
      default:
        e.key = Key::kOther;
        break;
    }
  }
  return e;
}

}  // namespace

// Reads no events itself: only what an earlier pump() gathered can be taken.
bool SdlPlatform::nextKeyPress(KeyPress& press) {
  return keys_.take(press);
}

std::int64_t SdlPlatform::now() {
  return monotonicNanoseconds();
}

std::int64_t SdlPlatform::timeOfDay() {
  return localTimeOfDay();
}

// Pumps at least once even when the deadline has passed, so events and stop requests are served
// however late the game runs. Without the key-press wake, keys that arrive stay in keys_ for
// later.
void SdlPlatform::waitUntil(std::int64_t deadline, Wake wake) {
  const bool byKey = wake == Wake::kAtDeadlineOrKeyPress;
  for (;;) {
    pump();
    if (byKey && keys_.ready()) return;
    const std::int64_t t = now();
    if (t >= deadline) return;
    // Pending keys and controller repeats may fall due before the caller's deadline; the loop then
    // wakes for them, pumps, and sleeps again. The result is negative when one of them is already
    // overdue.
    const std::int64_t left =
        std::min({deadline, keys_.nextDeadline(), gamepads_.nextRepeat()}) - t;
    if (left < 1'000'000) {
      // Less than SDL's millisecond: sleep the rest exactly, so frames keep their slots.
      const timespec rest{0, static_cast<long>(std::max<std::int64_t>(left, 0))};
      nanosleep(&rest, nullptr);
      continue;
    }
    // Rounded down so as not to oversleep: 16.7 ms left waits at most 16 here, and a later round
    // sleeps the remainder exactly. 600 ms is cut to 250.
    const int ms = static_cast<int>(std::min<std::int64_t>(left / 1'000'000, kLongestSleepMs));
    SDL_Event event;
    // The wait takes the event off the queue, so it must be handled here; the next pump() would
    // not see it.
    if (SDL_WaitEventTimeout(&event, ms) != 0) handle(event);
  }
}

void SdlPlatform::pump() {
  // Checked before the window, so a stop request works even when there is none.
  if (stopSignals::requested()) endNow();
  if (window_ == nullptr) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle(event);
  // Repeats come after the queue is emptied, so that a button release already waiting there
  // reaches its controller first.
  gamepads_.repeat(now(), keys_);
  keys_.settle(now());
  // A window another program destroyed ends the game as its close button does.
  if (stopSignals::requested() || x11WindowTakenAway()) endNow();
}

void SdlPlatform::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      // endNow() throws, so this case needs no break.
      endNow();
    case SDL_KEYDOWN:
      onKeyDown(event);
      break;
    case SDL_TEXTINPUT:
      keys_.text(event.text.text);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          endNow();
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Keys released while another window had the focus never tell us so.
          SDL_SetModState(static_cast<SDL_Keymod>(SDL_GetModState() & (KMOD_NUM | KMOD_CAPS)));
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
          draw();
          break;
        default:
          break;
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      // The textures survive but what was drawn into them is lost. An empty drawnSize_ makes the
      // processor-scaled paths take the output as reshaped and redraw bars and picture.
      drawnSize_ = {};
      draw();
      break;
    case SDL_RENDER_DEVICE_RESET:
      // Here the textures themselves are lost. createTextures() fills the new page texture from
      // shown_, so the picture returns without waiting for the next page.
      destroyTextures();
      if (createTextures()) draw();
      break;
    default:
      gamepads_.handle(event, now(), keys_);
      break;
  }
}

void SdlPlatform::onKeyDown(const SDL_Event& event) {
  const KeyOutcome outcome = translateKeyDown(describe(event.key));
  if (outcome.kind == KeyOutcome::Kind::kToggleFullscreen) toggleFullscreen();
  keys_.keyDown(outcome, now());
}

}  // namespace skyvolta
