#include "services/platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "services/present.h"
#include "services/platform/keys.h"
#include "services/platform/window_shape.h"
#include "services/services.h"

namespace skyvolta {
namespace {

// How long a printable key waits for its text before it counts as a press without text (a dead
// key, or a character the code page lacks). The text normally comes in the same batch of events.
constexpr std::int64_t kTextGrace = 30'000'000;

// The longest single sleep; a signal normally cuts it short, this bounds the case where it
// does not.
constexpr int kLongestSleepMs = 250;

volatile sig_atomic_t stopRequested = 0;
struct sigaction previousInt, previousTerm;
bool handlersInstalled = false;

void onStopSignal(int) {
  stopRequested = 1;
}

void installStopHandlers() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a sleeping wait wakes up at once
  sigaction(SIGINT, &action, &previousInt);
  sigaction(SIGTERM, &action, &previousTerm);
  handlersInstalled = true;
}

void removeStopHandlers() {
  if (!handlersInstalled) return;
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  handlersInstalled = false;
}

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
  if ((sym & SDLK_SCANCODE_MASK) == 0 && sym > 0) e.symbol = static_cast<char32_t>(sym);

  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
    e.key = Key::kLetter;
    e.number = sc - SDL_SCANCODE_A;
  } else if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) {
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

std::unique_ptr<SdlPlatform> SdlPlatform::open(const WindowIcon& icon, std::string& error) {
  std::unique_ptr<SdlPlatform> platform(new SdlPlatform());
  if (!platform->create(icon, error)) {
    platform->restoreDisplay();
    return nullptr;
  }
  return platform;
}

SdlPlatform::~SdlPlatform() {
  restoreDisplay();
}

bool SdlPlatform::create(const WindowIcon& icon, std::string& error) {
  // The stop signals are ours, not SDL's, so that they end the program the same way at any
  // moment. Threads SDL starts inherit a mask that keeps the signals away from them: only this
  // thread gets them, which interrupts its sleep.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Frames are paced by the clock: presenting on the display's beat would run the game at the
  // display's rate.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // Only drivers that show a picture: left to itself SDL falls back on an invisible one and the
  // game would play to nobody. Wayland is tried only where there may be one, as its library
  // complains on the terminal otherwise. SDL_VIDEODRIVER in the environment still wins.
  const bool x11 = std::getenv("DISPLAY") != nullptr;
  const bool wayland =
      std::getenv("WAYLAND_DISPLAY") != nullptr || std::getenv("XDG_RUNTIME_DIR") != nullptr;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, wayland ? "x11,wayland,KMSDRM" : "x11,KMSDRM");
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &stops, &before);
  stopRequested = 0;
  installStopHandlers();
  const int init = SDL_Init(SDL_INIT_VIDEO);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (init != 0) {
    const bool named = std::getenv("SDL_VIDEODRIVER") != nullptr;
    error = x11 || std::getenv("WAYLAND_DISPLAY") != nullptr || named
                ? SDL_GetError()
                : "no display (DISPLAY is not set)";
    return false;
  }

  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const Size size = defaultWindowSize({usable.w, usable.h});
  window_ = SDL_CreateWindow("Skyvolta", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                             size.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kShownSize.width, kShownSize.height);
  if (icon.size > 0) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(icon.pixels.data()), icon.size, icon.size, 32, icon.size * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (surface != nullptr) {
      SDL_SetWindowIcon(window_, surface);
      SDL_FreeSurface(surface);
    }
  }

  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) == 0) {
    targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
    if (info.max_texture_width > 0) {
      maxTexture_ = std::min(info.max_texture_width, info.max_texture_height);
    }
  }
  if (!createTextures()) {
    error = SDL_GetError();
    return false;
  }
  SDL_StartTextInput();
  shown_.fill(0xFF000000u);
  draw();
  return true;
}

bool SdlPlatform::createTextures() {
  pageTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   kScreenWidth, kScreenHeight);
  if (pageTexture_ == nullptr) return false;
  SDL_SetTextureScaleMode(pageTexture_, SDL_ScaleModeNearest);
  SDL_UpdateTexture(pageTexture_, nullptr, shown_.data(), kScreenWidth * 4);
  return true;
}

void SdlPlatform::destroyTextures() {
  if (scaledTexture_ != nullptr) SDL_DestroyTexture(scaledTexture_);
  if (pageTexture_ != nullptr) SDL_DestroyTexture(pageTexture_);
  scaledTexture_ = pageTexture_ = nullptr;
  scaledWidth_ = scaledHeight_ = 0;
}

void SdlPlatform::restoreDisplay() {
  if (window_ != nullptr || renderer_ != nullptr || SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    destroyTextures();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    SDL_Quit();
  }
  removeStopHandlers();
}

void SdlPlatform::present(const std::uint8_t* page) {
  if (renderer_ == nullptr) return;
  pageToRgb32(page, shown_.data());
  SDL_UpdateTexture(pageTexture_, nullptr, shown_.data(), kScreenWidth * 4);
  draw();
}

void SdlPlatform::draw() {
  if (renderer_ == nullptr) return;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const Rect r = pictureRect({width, height});
  if (r.width > 0) {
    const SDL_Rect to{r.x, r.y, r.width, r.height};
    const Size step = prescale(r, maxTexture_);
    const int sw = kScreenWidth * step.width, sh = kScreenHeight * step.height;
    if (targets_ && (sw != scaledWidth_ || sh != scaledHeight_)) {
      if (scaledTexture_ != nullptr) SDL_DestroyTexture(scaledTexture_);
      scaledTexture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sw, sh);
      if (scaledTexture_ != nullptr) SDL_SetTextureScaleMode(scaledTexture_, SDL_ScaleModeLinear);
      scaledWidth_ = sw;
      scaledHeight_ = sh;
    }
    if (targets_ && scaledTexture_ != nullptr &&
        SDL_SetRenderTarget(renderer_, scaledTexture_) == 0) {
      SDL_RenderCopy(renderer_, pageTexture_, nullptr, nullptr);
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderCopy(renderer_, scaledTexture_, nullptr, &to);
    } else {
      SDL_RenderCopy(renderer_, pageTexture_, nullptr, &to);  // no target textures: nearest only
    }
  }
  SDL_RenderPresent(renderer_);
}

void SdlPlatform::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  draw();
}

bool SdlPlatform::nextKeyPress(KeyPress& press) {
  if (!pressReady()) return false;
  press = keys_.front().press;
  keys_.pop_front();
  return true;
}

std::int64_t SdlPlatform::now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double SdlPlatform::timeOfDay() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  return (local.tm_hour * 60.0 + local.tm_min) * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
}

void SdlPlatform::waitUntil(std::int64_t deadline) {
  for (;;) {
    pump();
    if (pressReady()) return;
    const std::int64_t t = now();
    if (t >= deadline) return;
    std::int64_t wake = deadline;
    if (!keys_.empty()) wake = std::min(wake, keys_.front().giveUpAt);
    const std::int64_t left = wake - t;
    if (left < 1'000'000) {
      // Less than SDL's millisecond: sleep the rest exactly, so frames keep their slots.
      const timespec rest{0, static_cast<long>(left)};
      nanosleep(&rest, nullptr);
      continue;
    }
    const int ms = static_cast<int>(std::min<std::int64_t>(left / 1'000'000, kLongestSleepMs));
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms) != 0) handle(event);
  }
}

void SdlPlatform::pump() {
  if (stopRequested) endNow();
  if (window_ == nullptr) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) != 0) handle(event);
  settleAwaiting(now());
  if (stopRequested) endNow();
}

void SdlPlatform::settleAwaiting(std::int64_t at) {
  for (Pending& p : keys_) {
    if (p.awaitingText && p.giveUpAt <= at) p.awaitingText = false;
  }
}

void SdlPlatform::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      endNow();
    case SDL_KEYDOWN:
      onKeyDown(event);
      break;
    case SDL_TEXTINPUT:
      onText(event.text.text);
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
      draw();
      break;
    case SDL_RENDER_DEVICE_RESET:
      destroyTextures();
      if (createTextures()) draw();
      break;
    default:
      break;
  }
}

void SdlPlatform::onKeyDown(const SDL_Event& event) {
  // A new key: the text of the one before, if it was going to come, would have come by now.
  settleAwaiting(std::numeric_limits<std::int64_t>::max());
  const KeyOutcome outcome = translateKeyDown(describe(event.key));
  swallowText_ = outcome.kind != KeyOutcome::Kind::kPressFromText;
  switch (outcome.kind) {
    case KeyOutcome::Kind::kPress:
      keys_.push_back({outcome.press});
      break;
    case KeyOutcome::Kind::kPressFromText:
      keys_.push_back({KeyPress::noText(), true, now() + kTextGrace});
      break;
    case KeyOutcome::Kind::kToggleFullscreen:
      toggleFullscreen();
      break;
    case KeyOutcome::Kind::kNothing:
      break;
  }
}

void SdlPlatform::onText(const char* utf8) {
  if (swallowText_) return;
  const std::vector<KeyPress> presses = textPresses(utf8);
  auto next = presses.begin();
  for (Pending& p : keys_) {
    if (!p.awaitingText) continue;
    if (next != presses.end()) p.press = *next++;
    p.awaitingText = false;
    break;
  }
  // Text typed without a key of its own (an input method): one press a character.
  for (; next != presses.end(); ++next) keys_.push_back({*next});
}

}  // namespace skyvolta
