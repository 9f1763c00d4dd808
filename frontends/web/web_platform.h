#pragma once

// The browser front-end, over emscripten's html5.h: the page is drawn into the canvas #screen by
// a small script of the page (page/skyvolta-page.js); keys are read while that canvas has the
// focus; the clocks are the page's. The program runs as straight-line code: the one waiting
// call, waitUntil(), yields to the browser through ASYNCIFY and the browser resumes it on a
// timer, a key, a click or the tab being shown again. While the tab is hidden the program's clock
// stands still, so the game carries on where it was when the tab is shown again.
//
// Only this front-end's main.cpp ties it to the services and the game.

#include <array>
#include <cstdint>

#include "frontends/common/pending_keys.h"
#include "platform/platform.h"

struct EmscriptenKeyboardEvent;
struct EmscriptenMouseEvent;
struct EmscriptenFocusEvent;
struct EmscriptenVisibilityChangeEvent;
struct EmscriptenFullscreenChangeEvent;

namespace skyvolta {

class WebPlatform final : public Platform {
 public:
  // Takes the page's events. One a page.
  WebPlatform();

  // Shows the button with `label` over the canvas and yields until it is clicked; then the
  // canvas has the focus and a program may run.
  void waitForPlay(const char* label);
  // Tells the page how the program ended, for those who watch it (the tests): its exit status,
  // the ending's name and the frame it stood at.
  void reportEnd(int status, const char* ending, int frame);

  void present(const std::uint8_t* page) override;
  bool nextKeyPress(KeyPress& press) override;
  std::int64_t now() override;
  void waitUntil(std::int64_t deadline, Wake wake) override;
  std::int64_t timeOfDay() override;
  void restoreDisplay() override;
  // Tells the page, so that a test presses the title's key only once the wait can take it.
  void keyWaitBegins() override;

 private:
  static int onKeyDown(int type, const EmscriptenKeyboardEvent* event, void* self);
  static int onPlayClick(int type, const EmscriptenMouseEvent* event, void* self);
  static int onFullscreenClick(int type, const EmscriptenMouseEvent* event, void* self);
  static int onFocus(int type, const EmscriptenFocusEvent* event, void* self);
  static int onVisibility(int type, const EmscriptenVisibilityChangeEvent* event, void* self);
  static int onFullscreenChange(int type, const EmscriptenFullscreenChangeEvent* event, void* self);

  // Yields to the browser for `ms` milliseconds (0: only let it handle what is waiting; below 0:
  // until woken), or until wake() is called.
  void sleep(double ms);
  // Ends the sleep soon, from an event handler.
  void wake();
  void toggleFullscreen();
  void setHidden(bool hidden);

  PendingKeys keys_;
  bool running_ = false;      // a program runs: keys are the game's
  bool playClicked_ = false;  // the button was clicked while waitForPlay() waited
  bool wakeOnKey_ = false;    // the current sleep ends with a key press
  bool sleeping_ = false;
  bool hidden_ = false;
  std::int64_t hiddenAt_ = 0;   // the page's clock when the tab was hidden
  std::int64_t hiddenFor_ = 0;  // how long the tab has been hidden in all, while it ran
  std::array<std::uint32_t, kPageSize> pixels_{};
};

}  // namespace skyvolta
