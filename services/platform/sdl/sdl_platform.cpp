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
#include <string_view>

#include "services/platform/keys.h"
#include "services/platform/sdl/x11_errors.h"
#include "services/platform/window_shape.h"
#include "services/present.h"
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

// Whether the renderer's "graphics card" is a program on the processor: SDL's own software
// renderer, or OpenGL by a software rasteriser (which still calls itself accelerated).
bool drawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
  if (std::strncmp(info.name, "opengl", 6) != 0 || SDL_GL_GetCurrentContext() == nullptr) {
    return false;
  }
  using GetString = const unsigned char*(SDLCALL*)(unsigned);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (getString == nullptr) return false;
  const unsigned char* name = getString(0x1F01);  // GL_RENDERER
  if (name == nullptr) return false;
  const std::string_view card(reinterpret_cast<const char*>(name));
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast", "SWR"}) {
    if (card.find(software) != std::string_view::npos) return true;
  }
  return false;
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
  passLateX11WakeUps();
  // Frames are paced by the clock: presenting on the display's beat would run the game at the
  // display's rate.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  // The window's own pixels (ours when we scale, the software renderer's) go to the display
  // directly; by default SDL would send them through an OpenGL renderer, which costs a core
  // where OpenGL is emulated.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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

  if (!openRenderer(error)) return false;
  // Where the renderer only emulates a graphics card, its two smoothing steps cost a core; the
  // same picture scaled here costs a fraction of a millisecond, and written straight into the
  // window's pixels needs no renderer at all. A renderer named in SDL_RENDER_DRIVER is kept.
  // SKYVOLTA_SCALING=card or cpu chooses either way, to compare them.
  const char* asked = std::getenv("SKYVOLTA_SCALING");
  bool here = drawsInSoftware(renderer_);
  if (asked != nullptr && std::strcmp(asked, "cpu") == 0) here = true;
  if (asked != nullptr && std::strcmp(asked, "card") == 0) here = false;
  if (here) {
    scaling_ = Scaling::kTexture;
    if (std::getenv("SDL_RENDER_DRIVER") == nullptr) {
      SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
      if (SDL_GetWindowSurface(window_) != nullptr) {
        scaling_ = Scaling::kSurface;
      } else if (!openRenderer(error)) {
        return false;
      }
    }
  }
  if (!createTextures()) {
    error = SDL_GetError();
    return false;
  }
  SDL_StartTextInput();
  pageToRgb32(lastPage_.data(), shown_.data());
  if (pageTexture_ != nullptr) {
    SDL_UpdateTexture(pageTexture_, nullptr, shown_.data(), kScreenWidth * 4);
  }
  draw();
  return true;
}

bool SdlPlatform::openRenderer(std::string& error) {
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
  return true;
}

bool SdlPlatform::createTextures() {
  drawnSize_ = {};                              // whatever was drawn is gone with them
  if (scaling_ != Scaling::kCard) return true;  // the frame's texture comes with its size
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
  if (frameTexture_ != nullptr) SDL_DestroyTexture(frameTexture_);
  scaledTexture_ = pageTexture_ = frameTexture_ = nullptr;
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
  if (window_ == nullptr) return;
  // Title, pauses and end screens show the same page frame after frame: then there is nothing
  // to draw, and the window keeps what it shows (exposes and resizes redraw it from shown_).
  const Rect changed = changedBox(lastPage_.data(), page, {kScreenWidth, kScreenHeight});
  if (changed.width > 0) {
    std::memcpy(lastPage_.data(), page, lastPage_.size());
    pageToRgb32(page, shown_.data());
    if (pageTexture_ != nullptr) {
      SDL_UpdateTexture(pageTexture_, nullptr, shown_.data(), kScreenWidth * 4);
    }
  }
  redraw(changed);
}

void SdlPlatform::redraw(Rect changed, bool everything) {
  switch (scaling_) {
    case Scaling::kCard:
      if (renderer_ == nullptr) return;
      {
        int width = 0, height = 0;
        if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
        if (changed.width <= 0 && drawnSize_ == Size{width, height}) return;
        drawnSize_ = {width, height};
      }
      drawByCard();
      break;
    case Scaling::kSurface:
      drawToSurface(changed, everything);
      break;
    case Scaling::kTexture:
      drawToTexture(changed);
      break;
  }
}

void SdlPlatform::drawByCard() {
  SDL_SetRenderTarget(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const Rect r = pictureRect(drawnSize_);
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

namespace {

// The scaler's pixels are 0xFFRRGGBB; a surface of these formats takes them as they are.
bool takesOurPixels(const SDL_Surface* surface) {
  const Uint32 format = surface->format->format;
  return (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) &&
         surface->pitch % 4 == 0;
}

}  // namespace

void SdlPlatform::drawToSurface(Rect changed, bool everything) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
  if (surface == nullptr) return;
  const Size size{surface->w, surface->h};
  const bool reshaped = size != drawnSize_;
  if (!reshaped && changed.width <= 0) return;
  if (reshaped) {
    const Rect r = pictureRect(size);
    scaler_.setShape(size, r, prescale(r, std::numeric_limits<int>::max()));
    drawnSize_ = size;
  }
  const bool direct = takesOurPixels(surface);
  if (!direct) frame_.resize(static_cast<std::size_t>(size.width) * size.height);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  std::uint32_t* out = direct ? static_cast<std::uint32_t*>(surface->pixels) : frame_.data();
  const int pitch = direct ? surface->pitch / 4 : size.width;
  if (reshaped) scaler_.drawBars(out, pitch);
  Rect touched = scaler_.draw(shown_.data(), changed, out, pitch);
  if (reshaped || everything) touched = {0, 0, size.width, size.height};
  if (!direct && touched.width > 0) {
    SDL_ConvertPixels(touched.width, touched.height, SDL_PIXELFORMAT_ARGB8888,
                      frame_.data() + static_cast<std::size_t>(touched.y) * pitch + touched.x,
                      pitch * 4, surface->format->format,
                      static_cast<Uint8*>(surface->pixels) + touched.y * surface->pitch +
                          touched.x * surface->format->BytesPerPixel,
                      surface->pitch);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  if (touched.width <= 0) return;
  const SDL_Rect rect{touched.x, touched.y, touched.width, touched.height};
  SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
}

void SdlPlatform::drawToTexture(Rect changed) {
  if (renderer_ == nullptr) return;
  int width = 0, height = 0;
  if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0) return;
  const Size size{width, height};
  const bool reshaped = size != drawnSize_ || frameTexture_ == nullptr;
  if (!reshaped && changed.width <= 0) return;
  if (reshaped) {
    if (frameTexture_ != nullptr) SDL_DestroyTexture(frameTexture_);
    frameTexture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
    if (frameTexture_ == nullptr) return;
    SDL_SetTextureScaleMode(frameTexture_, SDL_ScaleModeNearest);
    const Rect r = pictureRect(size);
    scaler_.setShape(size, r, prescale(r, std::numeric_limits<int>::max()));
    frame_.assign(static_cast<std::size_t>(width) * height, 0);
    scaler_.drawBars(frame_.data(), width);
    drawnSize_ = size;
  }
  Rect touched = scaler_.draw(shown_.data(), changed, frame_.data(), width);
  if (reshaped) touched = {0, 0, width, height};
  if (touched.width > 0) {
    const SDL_Rect rect{touched.x, touched.y, touched.width, touched.height};
    SDL_UpdateTexture(frameTexture_, &rect,
                      frame_.data() + static_cast<std::size_t>(touched.y) * width + touched.x,
                      width * 4);
  }
  SDL_RenderCopy(renderer_, frameTexture_, nullptr, nullptr);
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
      drawnSize_ = {};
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
