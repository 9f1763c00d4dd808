#pragma once

// The window front-end, over SDL2. The page is shown in its 4:3 shape, crisp, with black bars;
// the keyboard and game controllers give the PC's key text; the clocks are the system's. Closing
// the window, SIGINT, SIGTERM and SIGHUP end the program with status 0 (ProgramEnd is thrown from
// the next wait or poll); once the display is being given back, further stop signals are ignored.
// video.cpp opens the window and draws the page; input.cpp handles its events, keys and clocks.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontends/common/pending_keys.h"
#include "frontends/sdl/gamepad.h"
#include "frontends/sdl/scaler.h"
#include "platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;

namespace skyvolta {

struct WindowIcon {
  int size = 0;                       // square, size x size
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
};

class SdlPlatform final : public Platform {
 public:
  // Opens the window, in fullscreen if asked, or returns null with the reason in `error`.
  static std::unique_ptr<SdlPlatform> open(const WindowIcon& icon, bool fullscreen,
                                           std::string& error);
  ~SdlPlatform() override;

  void present(const std::uint8_t* page) override;
  bool nextKeyPress(KeyPress& press) override;
  std::int64_t now() override;
  void waitUntil(std::int64_t deadline, Wake wake) override;
  std::int64_t timeOfDay() override;
  void restoreDisplay() override;
  void pumpInput() override { pump(); }

  // Whether the window is in fullscreen, as SDL has it.
  bool isFullscreen() const;

 private:
  // How the page reaches the window.
  enum class Scaling {
    kCard,     // the renderer enlarges and smooths it (a graphics card does this for nothing)
    kSurface,  // scaled here, straight into the window's pixels: no renderer at all
    kTexture,  // scaled here, then copied one to one through the renderer asked for
  };

  SdlPlatform() = default;
  bool create(const WindowIcon& icon, std::string& error);
  // Starts SDL's video on the first of `drivers` that works, or says why none did.
  bool initVideo(const std::vector<std::string>& drivers, std::string& error);
  // input.cpp
  void pump();
  void handle(const SDL_Event& event);
  void onKeyDown(const SDL_Event& event);
  // video.cpp
  void toggleFullscreen();
  bool openRenderer(std::string& error);
  bool createTextures();
  void destroyTextures();
  // Puts the whole picture in the window again (it was exposed, resized, reset).
  void draw() { redraw({0, 0, kScreenWidth, kScreenHeight}, true); }
  // Draws what changed in the page (in page pixels), all of it if the output changed size.
  void redraw(Rect changed, bool everything = false);
  void drawByCard();
  void drawToSurface(Rect changed, bool everything);
  void drawToTexture(Rect changed);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* pageTexture_ = nullptr;    // 320 x 200, the colours of the page
  SDL_Texture* scaledTexture_ = nullptr;  // the page enlarged by whole numbers, nearest-neighbour
  SDL_Texture* frameTexture_ = nullptr;   // the whole output, scaled here
  Scaling scaling_ = Scaling::kCard;
  PictureScaler scaler_{{kScreenWidth, kScreenHeight}};
  std::vector<std::uint32_t> frame_;  // the output, when it cannot be drawn in place
  Size drawnSize_;                    // the output size last drawn; another means a full redraw
  int scaledWidth_ = 0;
  int scaledHeight_ = 0;
  int maxTexture_ = 4096;
  bool targets_ = false;  // the renderer can draw into textures
  bool fullscreen_ = false;
  PendingKeys keys_;
  Gamepads gamepads_;
  std::array<std::uint32_t, kPageSize> shown_{};    // the last page, as colours, for redraws
  std::array<std::uint8_t, kPageSize> lastPage_{};  // what shown_ shows, as colour numbers
};

}  // namespace skyvolta
