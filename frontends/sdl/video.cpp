#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/common/picture_shape.h"
#include "frontends/common/pixels.h"
#include "frontends/common/stop_signals.h"
#include "frontends/sdl/display_check.h"
#include "frontends/sdl/sdl_platform.h"
#include "frontends/sdl/x11_errors.h"

namespace skyvolta {
namespace {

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

std::unique_ptr<SdlPlatform> SdlPlatform::open(const WindowIcon& icon, bool fullscreen,
                                               std::string& error) {
  std::unique_ptr<SdlPlatform> platform(new SdlPlatform());
  platform->fullscreen_ = fullscreen;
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
  const std::vector<std::string> drivers = videoDriversToTry();
  std::string list;
  for (const std::string& driver : drivers) list += (list.empty() ? "" : ",") + driver;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, list.c_str());
  stopSignals::install();
  if (!initVideo(drivers, error)) return false;
  {
    const stopSignals::BlockedHere onlyThisThread;
    gamepads_.start();  // without them the keyboard plays on alone
  }

  SDL_Rect usable{0, 0, 1024, 768};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  const Size size = defaultWindowSize({usable.w, usable.h});
  // Hidden until it is ready: an OpenGL renderer makes the window anew, and the player (or a
  // program looking for it) would see a window come, go and come back.
  window_ = SDL_CreateWindow("Skyvolta", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
                             size.height,
                             SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                                 (fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (window_ == nullptr) {
    error = SDL_GetError();
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kShownSize.width, kShownSize.height);
  if (fullscreen_) SDL_ShowCursor(SDL_DISABLE);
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
  // Only now: a renderer may have made the window anew.
  watchForX11WindowTakenAway(window_);
  SDL_ShowWindow(window_);
  SDL_StartTextInput();
  pageToRgb32(lastPage_.data(), shown_.data());
  if (pageTexture_ != nullptr) {
    SDL_UpdateTexture(pageTexture_, nullptr, shown_.data(), kScreenWidth * 4);
  }
  draw();
  return true;
}

bool SdlPlatform::initVideo(const std::vector<std::string>& drivers, std::string& error) {
  // An X server that is starting over (as one does when its last client leaves) hangs up on
  // the clients that reach it meanwhile: where one listens, it is tried again for a while.
  constexpr int kTries = 7;
  constexpr int kFirstPauseMs = 25;
  const bool x11 = std::find(drivers.begin(), drivers.end(), "x11") != drivers.end();
  const std::int64_t start = now();
  StderrKept said;  // what the libraries print as they fail is told in our one line
  int tries = 0;
  for (int pauseMs = kFirstPauseMs;; pauseMs *= 2) {
    ++tries;
    {
      const stopSignals::BlockedHere onlyThisThread;
      if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // not SDL_Quit(), which would forget the hints
    if (tries == kTries || !x11 || xDisplay() != XDisplay::kListening || stopSignals::requested()) {
      break;
    }
    SDL_Delay(static_cast<Uint32>(pauseMs));
  }
  const double seconds = static_cast<double>(now() - start) / 1e9;
  error = whyNoWindow(drivers, said.release(), tries, seconds);
  return false;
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
  stopSignals::endBegins();
  if (window_ != nullptr || renderer_ != nullptr || SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    destroyTextures();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    gamepads_.stop();
    SDL_Quit();
  }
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

bool SdlPlatform::isFullscreen() const {
  return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlPlatform::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  draw();
}

}  // namespace skyvolta
