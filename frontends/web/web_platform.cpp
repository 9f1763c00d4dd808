/*
 * Lets a program written as one straight run of code live inside the browser's event loop. The
 * program gives up control in sleep(); the page's callbacks then change flags, the key queue or
 * the clock, and may call wake(). A wake carries no reason, so waitForPlay() and waitUntil() loop
 * and check their own condition again. Key-downs reach the queue between waitForPlay() and
 * restoreDisplay(), while running_ is set.
 */
#include "frontends/web/web_platform.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cmath>

#include "frontends/web/browser_keys.h"
#include "frontends/web/canvas_pixels.h"

// The page's side, in web_library.js.
extern "C" {
void skyvolta_sleep(double ms);
void skyvolta_wake();
void skyvolta_blit(const std::uint32_t* imageData);
void skyvolta_clear();
void skyvolta_show_play(const char* label);
void skyvolta_started();
void skyvolta_key_wait_begins();
void skyvolta_ended(int status, const char* ending, int frame);
void skyvolta_focus_screen();
void skyvolta_focus_changed(int focused);
void skyvolta_layout();
double skyvolta_time_of_day_ms();
}

namespace skyvolta {
namespace {

constexpr const char* kScreen = "#screen";
constexpr const char* kStage = "#stage";

// The page's monotonic clock, performance.now(), in nanoseconds.
std::int64_t pageClock() {
  return static_cast<std::int64_t>(std::llround(emscripten_get_now() * 1'000'000.0));
}

}  // namespace

// The callbacks keep `this`, so the object must stay at its address while the page can send
// events.
WebPlatform::WebPlatform() {
  emscripten_set_keydown_callback(kScreen, this, EM_TRUE, onKeyDown);
  emscripten_set_focus_callback(kScreen, this, EM_FALSE, onFocus);
  emscripten_set_blur_callback(kScreen, this, EM_FALSE, onFocus);
  emscripten_set_click_callback("#play", this, EM_FALSE, onPlayClick);
  emscripten_set_click_callback("#fullscreen", this, EM_FALSE, onFullscreenClick);
  emscripten_set_visibilitychange_callback(this, EM_FALSE, onVisibility);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE,
                                           onFullscreenChange);
  // A page can load in a background tab, and no change event tells of that, so the state is asked
  // for once.
  EmscriptenVisibilityChangeEvent visibility{};
  if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) {
    setHidden(visibility.hidden != 0);
  }
}

void WebPlatform::waitForPlay(const char* label) {
  playClicked_ = false;
  skyvolta_show_play(label);
  while (!playClicked_) sleep(-1);
  playClicked_ = false;
  keys_ = PendingKeys{};
  running_ = true;
  skyvolta_started();
}

void WebPlatform::reportEnd(int status, const char* ending, int frame) {
  skyvolta_ended(status, ending, frame);
}

void WebPlatform::present(const std::uint8_t* page) {
  pageToImageData(page, pixels_.data());
  skyvolta_blit(pixels_.data());
}

bool WebPlatform::nextKeyPress(KeyPress& press) {
  return keys_.take(press);
}

std::int64_t WebPlatform::now() {
  // While hidden, the clock is frozen at the moment of hiding. Hidden at 5 s and shown at 8 s, it
  // reads 5 s throughout, then goes on from 8 - 3 = 5.
  return (hidden_ ? hiddenAt_ : pageClock()) - hiddenFor_;
}

void WebPlatform::waitUntil(std::int64_t deadline, Wake wake) {
  const bool byKey = wake == Wake::kAtDeadlineOrKeyPress;
  bool yielded = false;
  for (;;) {
    if (hidden_) {
      // Nothing is shown and the clock stands still: wait to be shown again.
      sleep(-1);
      yielded = true;
      continue;
    }
    const std::int64_t t = now();
    const bool due = t >= deadline || (byKey && keys_.ready());
    // Even when late, yield once: the browser shows the canvas only between tasks.
    if (due && yielded) return;
    // Set just around this sleep, so a key press cuts short only a wait that asked for it;
    // otherwise the press stays queued.
    wakeOnKey_ = byKey;
    // Rounded up, so the timer does not aim just short of the deadline and cost another turn: 16.2
    // ms left sleeps 17.
    sleep(due ? 0.0 : std::ceil(static_cast<double>(deadline - t) / 1'000'000.0));
    wakeOnKey_ = false;
    yielded = true;
  }
}

std::int64_t WebPlatform::timeOfDay() {
  const double ms = skyvolta_time_of_day_ms();
  const auto ns = static_cast<std::int64_t>(std::llround(ms * 1'000'000.0));
  // Keeps the result within 0 to kNanosecondsPerDay - 1, even when rounding reaches midnight.
  if (ns < 0) return 0;
  return ns >= kNanosecondsPerDay ? kNanosecondsPerDay - 1 : ns;
}

void WebPlatform::restoreDisplay() {
  running_ = false;
  keys_ = PendingKeys{};
  skyvolta_clear();
}

void WebPlatform::keyWaitBegins() {
  skyvolta_key_wait_begins();
}

void WebPlatform::sleep(double ms) {
  // Set before the yield, because handlers run during it and wake() reads the flag.
  sleeping_ = true;
  skyvolta_sleep(ms);
  sleeping_ = false;
}

void WebPlatform::wake() {
  if (sleeping_) skyvolta_wake();
}

void WebPlatform::toggleFullscreen() {
  EmscriptenFullscreenChangeEvent status{};
  if (emscripten_get_fullscreen_status(&status) == EMSCRIPTEN_RESULT_SUCCESS &&
      status.isFullscreen) {
    emscripten_exit_fullscreen();
  } else {
    // EM_FALSE asks at once instead of deferring to a later event; the callers are key and click
    // handlers, where browsers accept the request.
    emscripten_request_fullscreen(kStage, EM_FALSE);
  }
  skyvolta_focus_screen();
}

void WebPlatform::setHidden(bool hidden) {
  // A repeated report must not count: it would move hiddenAt_ forward, or add the same hidden
  // stretch twice.
  if (hidden == hidden_) return;
  const std::int64_t t = pageClock();
  if (hidden) {
    hiddenAt_ = t;
  } else {
    hiddenFor_ += t - hiddenAt_;
  }
  hidden_ = hidden;
  // Woken either way: waitUntil() must drop its timer when hidden, and work out the time left
  // again when shown.
  wake();
}

int WebPlatform::onKeyDown(int, const EmscriptenKeyboardEvent* event, void* self) {
  auto& web = *static_cast<WebPlatform*>(self);
  if (!web.running_) return EM_FALSE;
  BrowserKey key;
  key.code = event->code;
  key.key = event->key;
  key.shift = event->shiftKey != 0;
  key.ctrl = event->ctrlKey != 0;
  key.alt = event->altKey != 0;
  key.meta = event->metaKey != 0;
  key.repeat = event->repeat != 0;
  const BrowserKeyOutcome outcome = browserKeyDown(key);
  switch (outcome.kind) {
    case BrowserKeyOutcome::Kind::kPress:
      web.keys_.add(outcome.press);
      if (web.wakeOnKey_) web.wake();
      break;
    case BrowserKeyOutcome::Kind::kToggleFullscreen:
      web.toggleFullscreen();
      break;
    case BrowserKeyOutcome::Kind::kNothing:
      break;
  }
  return outcome.keepFromPage ? EM_TRUE : EM_FALSE;
}

int WebPlatform::onPlayClick(int, const EmscriptenMouseEvent*, void* self) {
  auto& web = *static_cast<WebPlatform*>(self);
  if (web.running_) return EM_FALSE;
  web.playClicked_ = true;
  skyvolta_focus_screen();
  web.wake();
  return EM_TRUE;
}

int WebPlatform::onFullscreenClick(int, const EmscriptenMouseEvent*, void* self) {
  static_cast<WebPlatform*>(self)->toggleFullscreen();
  return EM_TRUE;
}

int WebPlatform::onFocus(int type, const EmscriptenFocusEvent*, void*) {
  skyvolta_focus_changed(type == EMSCRIPTEN_EVENT_FOCUS ? 1 : 0);
  return EM_FALSE;
}

int WebPlatform::onVisibility(int, const EmscriptenVisibilityChangeEvent* event, void* self) {
  static_cast<WebPlatform*>(self)->setHidden(event->hidden != 0);
  return EM_FALSE;
}

// Also reached when the user leaves fullscreen with the browser's own key, which
// toggleFullscreen() never sees.
int WebPlatform::onFullscreenChange(int, const EmscriptenFullscreenChangeEvent*, void*) {
  skyvolta_layout();
  skyvolta_focus_screen();
  return EM_FALSE;
}

}  // namespace skyvolta
