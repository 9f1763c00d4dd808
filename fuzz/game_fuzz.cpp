// Whole games under any keys: the input gives the time of day and a run of key presses (key texts
// of one or two bytes, and presses with no text) at any polls and during the title's wait. Each
// game is played to its end on the headless machine, and must end in one of its three ways with
// status 0, keep the jet on the screen in every frame, and allocate nothing after start-up.

#include <sanitizer/allocator_interface.h>

#include <cstdint>

#include "frontends/headless/headless_platform.h"
#include "fuzz/fuzz_input.h"
#include "game/game.h"
#include "tests/support/forwarding_platform.h"

namespace skyvolta {
namespace {

using fuzz::FuzzInput;

void check(bool ok, const char* what) {
  if (!ok) fuzz::fail("game", what);
}

// Allocations on this thread while `counting` is set; libFuzzer's own threads are not counted.
thread_local bool counting = false;
thread_local int allocations = 0;

void onMalloc(const volatile void*, std::size_t) {
  if (counting) ++allocations;
}
void onFree(const volatile void*) {}

// The headless machine, with the counting window opened when the title's wait begins (all that
// start-up builds is built by then) and closed when the display is given back (the end of the
// program, which may allocate).
class WatchedPlatform final : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;

  void restoreDisplay() override {
    counting = false;
    ForwardingPlatform::restoreDisplay();
  }
  void keyWaitBegins() override {
    counting = true;
    ForwardingPlatform::keyWaitBegins();
  }
};

KeyPress anyPress(FuzzInput& in) {
  // Mostly the keys the game acts on, so that play goes somewhere; the rest is any key text.
  constexpr KeyPress kKeys[] = {KeyPress::text('8'), KeyPress::text('5'), KeyPress::text('\r'),
                                KeyPress::text('q'), KeyPress::extended(113)};
  const std::uint8_t kind = in.byte();
  switch (kind % 8) {
    case 0:
      return KeyPress::noText();
    case 1:
      return KeyPress::text(static_cast<char>(in.byte()));
    case 2: {
      KeyPress press;
      press.chars[0] = static_cast<char>(in.byte());
      press.chars[1] = static_cast<char>(in.byte());
      press.size = 2;
      return press;
    }
    default:
      return kKeys[kind / 8 % std::size(kKeys)];
  }
}

void checkFrame() {
  check(game.jetY >= kJetTopLimit && game.jetY <= kJetBottomLimit, "the jet left the screen");
  check(frameNumber >= 1 && frameNumber <= kFramesPerGame, "a frame beyond the game's length");
  check(game.timeLeft == kFramesPerGame - static_cast<float>(frameNumber),
        "the time left does not count the frames");
}

}  // namespace
}  // namespace skyvolta

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  __sanitizer_install_malloc_and_free_hooks(skyvolta::onMalloc, skyvolta::onFree);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skyvolta;
  FuzzInput in(data, size);
  HeadlessPlatform headless(static_cast<double>(in.u32() % 8'640'000) / 100.0);
  int poll = 1;
  while (!in.empty()) {
    const std::uint8_t step = in.byte();
    if (step == 0) {
      headless.pressDuringKeyWait(anyPress(in));
      continue;
    }
    // Steps of up to 254 polls, or a long jump, reach every part of a game of 5220 polls.
    poll += step == 255 ? in.u16() : step - 1;
    headless.pressAtPoll(poll, anyPress(in));
  }

  WatchedPlatform platform(headless);
  onFrameEnd = checkFrame;
  allocations = 0;
  const int status = runProgram(platform, runGame);
  counting = false;
  onFrameEnd = nullptr;

  check(status == 0, "the game ended with a status other than 0");
  check(headless.displayRestored(), "the display was not given back");
  check(allocations == 0, "the game allocated after start-up");
  check(game.jetY >= kJetTopLimit && game.jetY <= kJetBottomLimit, "the jet left the screen");
  switch (gameEnding) {
    case Ending::kQuit:
      check(!game.lastKey.empty() && game.lastKey.view().back() == 'q',
            "the game quit without a q");
      break;
    case Ending::kLoss:
      check(game.lives <= 0, "the game was lost with lives left");
      break;
    case Ending::kWin:
      check(game.timeLeft == 0 && frameNumber == kFramesPerGame,
            "the game was won before its time ran out");
      break;
    case Ending::kNone:
      fuzz::fail("game", "the program ended without a game ending");
  }
  return 0;
}
