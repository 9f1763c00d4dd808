// Game controllers in the window: what each control gives the game, by the pure mapping and
// through SDL's own game controller events from a virtual controller, plugged in and out.

#include "frontends/sdl/gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "frontends/common/pad_keys.h"
#include "frontends/sdl/sdl_platform.h"

namespace skyvolta {
namespace {

using Button = PadKeys::Button;
using Trigger = PadKeys::Trigger;
// Step times below are written in milliseconds, while the key mapping counts in nanoseconds.
constexpr std::int64_t kMs = 1'000'000;

// Every press that has gone out, as text: "\r" as 'E', a space as '_'.
std::string takeAll(PendingKeys& keys) {
  // Drains the queue, so two calls in a row never report the same press twice and each check sees
  // only what came since the last one.
  std::string out;
  KeyPress press;
  while (keys.take(press)) {
    // Only the last character of a key text is kept, and a press without text shows as '-', so it
    // still counts in the comparison.
    const char c = press.view().empty() ? '-' : press.view().back();
    out += c == '\r' ? 'E' : c == ' ' ? '_' : c;
  }
  return out;
}

TEST(PadKeys, EachControlGivesItsKey) {
  using Act = std::function<void(PadKeys&, std::int64_t, PendingKeys&)>;
  const auto down = [](Button b) {
    return Act([b](auto& p, auto t, auto& k) { p.button(b, true, t, k); });
  };
  const auto up = [](Button b) {
    return Act([b](auto& p, auto t, auto& k) { p.button(b, false, t, k); });
  };
  // The sign carries the direction: negative values are up and give "8", positive values are down
  // and give "5".
  const auto stick = [](int v) { return Act([v](auto& p, auto t, auto& k) { p.stick(v, t, k); }); };
  const auto pull = [](Trigger w, int v) {
    return Act([w, v](auto& p, auto t, auto& k) { p.trigger(w, v, t, k); });
  };
  // No control moves here, only time passes, so whatever comes out is a repeat.
  const Act tick = [](PadKeys& p, std::int64_t t, PendingKeys& k) { p.repeat(t, k); };
  struct Step {
    std::int64_t at;  // ms
    Act act;
    const char* want;  // the presses given, in order
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Times and values sit on both sides of each limit. A key held from 0 gives nothing at 499 ms
  // and repeats at 500, then nothing at 532 and again at 533, so the period is above 32 ms and at
  // most 33. The stick at -16384 presses; at -9000 it is still held, so returning to -16384 gives
  // nothing; -8000 lets go, so -20000 presses anew. With up held from 0 and down from 100, the
  // tick at 600 gives a single "5", counted from the later press.
  const Case cases[] = {
      {"A and the right trigger fire, Back quits, the rest are any key",
       {{0, down(Button::kFire), "E"},
        {1, up(Button::kFire), ""},
        {2, down(Button::kBack), "q"},
        {3, down(Button::kOther), "_"},
        {4, pull(Trigger::kRight, 20'000), "E"},
        {5, pull(Trigger::kRight, 32'767), ""},
        {6, pull(Trigger::kRight, 9'000), ""},
        {7, pull(Trigger::kRight, 0), ""},
        {8, pull(Trigger::kRight, 16'384), "E"},
        {9, pull(Trigger::kLeft, 30'000), "_"},
        {10, pull(Trigger::kLeft, 31'000), ""}}},
      {"a held direction repeats after half a second, as a held key",
       {{0, down(Button::kUp), "8"},
        {499, tick, ""},
        {500, tick, "8"},
        {532, tick, ""},
        {533, tick, "8"},
        {566, tick, "8"},
        {570, up(Button::kUp), ""},
        {2'000, tick, ""}}},
      {"the D-pad and the stick hold one key between them",
       {{0, down(Button::kDown), "5"},
        {10, stick(30'000), ""},
        {20, up(Button::kDown), ""},
        {600, tick, "5"},
        {610, stick(0), ""},
        {2'000, tick, ""}}},
      {"the stick presses at half way and lets go below a quarter",
       {{0, stick(-16'000), ""},
        {1, stick(-16'384), "8"},
        {2, stick(-9'000), ""},
        {3, stick(-16'384), ""},
        {4, stick(-8'000), ""},
        {5, stick(-20'000), "8"},
        {6, stick(32'767), "5"}}},
      {"the direction pressed last repeats; letting it go stops the repeat",
       {{0, down(Button::kUp), "8"},
        {100, down(Button::kDown), "5"},
        {600, tick, "5"},
        {610, up(Button::kDown), ""},
        {2'000, tick, ""}}},
      {"after a stall the repeat goes on from then, without a burst",
       {{0, down(Button::kUp), "8"}, {5'000, tick, "8"}, {5'010, tick, ""}, {5'033, tick, "8"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new mapping and queue for each case, because held keys and repeat times carry over from
    // step to step.
    PadKeys pad;
    PendingKeys keys;
    for (const Step& step : c.steps) {
      step.act(pad, step.at * kMs, keys);
      // Checked after every step, so a press that comes too early or too late fails at its own
      // time.
      EXPECT_EQ(takeAll(keys), step.want) << "at " << step.at << " ms";
    }
  }
}

// SDL with the dummy video driver, its game controller support started by Gamepads.
class SdlGamepads : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before SDL_Init, which reads it to choose the driver; no display is needed then.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    ASSERT_TRUE(pads.start()) << SDL_GetError();
  }
  void TearDown() override {
    // Stopped while SDL is still running, the reverse of the order in SetUp.
    pads.stop();
    SDL_Quit();
  }

  // Plugs in a virtual controller; its joystick, to move its controls.
  SDL_Joystick* plugIn() {
    // Zeroed first, so the fields not set below keep SDL's defaults; SDL refuses a description
    // whose version does not match.
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    // With the full controller counts, joystick axis or button n stands for controller axis or
    // button n. That is why the tests hand SDL_CONTROLLER_ numbers to the joystick calls.
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "virtual pad";
    device = SDL_JoystickAttachVirtualEx(&desc);
    if (device < 0) return nullptr;
    // The caller owns the opened joystick and closes it; the device index is kept for detaching.
    return SDL_JoystickOpen(device);
  }

  // Hands SDL's events to the gamepads as the window does, and returns the presses they gave.
  std::string pump(std::int64_t now) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) pads.handle(event, now, keys);
    // Runs after the events, so a control let go or a controller pulled out in this same call
    // stops its repeat first.
    pads.repeat(now, keys);
    return takeAll(keys);
  }

  Gamepads pads;
  PendingKeys keys;
  int device = -1;
};

TEST_F(SdlGamepads, AVirtualControllerPlaysAndCanBePluggedInAndOut) {
  SDL_Joystick* joystick = plugIn();
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  // This first pump delivers the plug-in event, which must be handled before any control is moved;
  // plugging in gives no press itself.
  EXPECT_EQ(pump(0), "");
  EXPECT_EQ(pads.count(), 1);

  struct Move {
    const char* name;
    std::function<void()> move;
    const char* want;
  };
  // The inner function copies its values, since the parameters are gone once this call returns. It
  // also keeps the first joystick's pointer, so the moves must run before that joystick is closed.
  const auto button = [&](SDL_GameControllerButton b, bool down) {
    return [=] { SDL_JoystickSetVirtualButton(joystick, b, down ? 1 : 0); };
  };
  const auto axis = [&](SDL_GameControllerAxis a, Sint16 value) {
    return [=] { SDL_JoystickSetVirtualAxis(joystick, a, value); };
  };
  // The moves run in order on one controller and its state carries over: a direction is let go
  // before the next one is tried. A trigger rests at -32768 on the joystick's axis, not at 0.
  const Move moves[] = {
      {"A", button(SDL_CONTROLLER_BUTTON_A, true), "E"},
      {"A let go", button(SDL_CONTROLLER_BUTTON_A, false), ""},
      {"D-pad up", button(SDL_CONTROLLER_BUTTON_DPAD_UP, true), "8"},
      {"D-pad up let go", button(SDL_CONTROLLER_BUTTON_DPAD_UP, false), ""},
      {"D-pad down", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true), "5"},
      {"D-pad down let go", button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false), ""},
      {"left stick up", axis(SDL_CONTROLLER_AXIS_LEFTY, -32'768), "8"},
      {"left stick back", axis(SDL_CONTROLLER_AXIS_LEFTY, 0), ""},
      {"left stick down", axis(SDL_CONTROLLER_AXIS_LEFTY, 32'767), "5"},
      {"left stick back again", axis(SDL_CONTROLLER_AXIS_LEFTY, 0), ""},
      {"right trigger", axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32'767), "E"},
      {"right trigger let go", axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32'768), ""},
      {"left stick sideways", axis(SDL_CONTROLLER_AXIS_LEFTX, 32'767), ""},
      {"Back", button(SDL_CONTROLLER_BUTTON_BACK, true), "q"},
      {"Start", button(SDL_CONTROLLER_BUTTON_START, true), "_"},
      {"B", button(SDL_CONTROLLER_BUTTON_B, true), "_"},
      {"D-pad left", button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true), "_"},
      {"left trigger", axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32'767), "_"},
  };
  for (const Move& m : moves) {
    m.move();
    // Time stands still at 0, so held controls cannot add repeats to the expected press.
    EXPECT_EQ(pump(0), m.want) << m.name;
  }

  // Held down, it repeats; pulled out while held, it stops.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  EXPECT_EQ(pump(0), "8");
  // The press was at time 0, so the delay itself is the moment of the first repeat.
  EXPECT_EQ(pump(PadKeys::kRepeatDelay), "8");
  SDL_JoystickClose(joystick);
  ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
  // One nanosecond later no further repeat is due; this pump is there to deliver the unplugging.
  pump(PadKeys::kRepeatDelay + 1);
  EXPECT_EQ(pads.count(), 0);
  // Ten delays on, a direction still taken as held would have repeated.
  EXPECT_EQ(pump(10 * PadKeys::kRepeatDelay), "") << "nothing repeats once it is gone";

  // Plugged in again, it plays again.
  joystick = plugIn();
  ASSERT_NE(joystick, nullptr) << SDL_GetError();
  // The new controller has to be taken in before its button moves, as with the first.
  pump(0);
  EXPECT_EQ(pads.count(), 1);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(pump(0), "E");
  SDL_JoystickClose(joystick);
}

TEST(SdlWindow, FullscreenFromTheStartWhenAsked) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  for (const bool fullscreen : {false, true}) {
    std::string error;
    // Each window is destroyed at the end of its pass, before the next one opens.
    const std::unique_ptr<SdlPlatform> window = SdlPlatform::open({}, fullscreen, error);
    ASSERT_NE(window, nullptr) << error;
    EXPECT_EQ(window->isFullscreen(), fullscreen);
  }
}

TEST(SdlWindow, AControllerPlaysTheWindowAndAHeldDirectionRepeatsThroughItsWaits) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // The dummy driver's window never has the focus, without which SDL keeps controllers quiet.
  setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
  std::string error;
  const std::unique_ptr<SdlPlatform> window = SdlPlatform::open({}, false, error);
  ASSERT_NE(window, nullptr) << error;
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int device = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(device, 0) << SDL_GetError();
  SDL_Joystick* joystick = SDL_JoystickOpen(device);
  // Lets the window take in the new controller before its button is pressed.
  window->pumpInput();

  // A press ends a wait for a key at once.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
  const std::int64_t start = window->now();
  window->waitUntil(start + 5'000 * kMs, Platform::Wake::kAtDeadlineOrKeyPress);
  // The deadline is 5 seconds away, so returning within half of that shows the press ended the
  // wait, with room for a slow machine.
  EXPECT_LT(window->now() - start, 2'500 * kMs);
  KeyPress press;
  // Taking the press also removes it from the queue before the repeats are counted.
  ASSERT_TRUE(window->nextKeyPress(press));
  EXPECT_EQ(press, KeyPress::text('\r'));

  // Held through a frame's wait, the D-pad's up repeats.
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  // This wait is not ended by key presses, so it lasts past the delay and leaves time for several
  // repeats.
  window->waitUntil(window->now() + PadKeys::kRepeatDelay + 3 * PadKeys::kRepeatEvery,
                    Platform::Wake::kAtDeadline);
  int ups = 0;
  while (window->nextKeyPress(press)) ups += press == KeyPress::text('8') ? 1 : 0;
  // The press itself and at least one repeat; asking for no more keeps the test independent of
  // exact timing.
  EXPECT_GE(ups, 2);
  SDL_JoystickClose(joystick);
  SDL_JoystickDetachVirtual(device);
}

}  // namespace
}  // namespace skyvolta
