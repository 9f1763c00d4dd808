#pragma once

// The platform as a desktop window, over SDL2. The page is shown in its 4:3 shape, crisp, with
// black bars; the keyboard gives the PC's key text; the clocks are the system's. Closing the
// window, SIGINT and SIGTERM end the program with status 0 (ProgramEnd is thrown from the next
// wait, poll or present).

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "services/platform/platform.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
union SDL_Event;

namespace skyvolta {

struct WindowIcon {
  int size = 0;                       // square, size x size
  std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, row by row
};

class SdlPlatform final : public Platform {
 public:
  // Opens the window, or returns null with the reason in `error`.
  static std::unique_ptr<SdlPlatform> open(const WindowIcon& icon, std::string& error);
  ~SdlPlatform() override;

  void present(const std::uint8_t* page) override;
  bool nextKeyPress(KeyPress& press) override;
  std::int64_t now() override;
  void waitUntil(std::int64_t deadline) override;
  double timeOfDay() override;
  void restoreDisplay() override;
  void beforePoll() override { pump(); }

  bool fullscreen() const { return fullscreen_; }

 private:
  struct Pending {
    KeyPress press;
    bool awaitingText = false;
    std::int64_t giveUpAt = 0;  // when still awaiting, the press goes out without text
  };

  SdlPlatform() = default;
  bool create(const WindowIcon& icon, std::string& error);
  void pump();
  void handle(const SDL_Event& event);
  void onKeyDown(const SDL_Event& event);
  void onText(const char* utf8);
  void settleAwaiting(std::int64_t at);
  bool pressReady() const { return !keys_.empty() && !keys_.front().awaitingText; }
  void toggleFullscreen();
  bool createTextures();
  void destroyTextures();
  void draw();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* pageTexture_ = nullptr;    // 320 x 200, the colours of the page
  SDL_Texture* scaledTexture_ = nullptr;  // the page enlarged by whole numbers, nearest-neighbour
  int scaledWidth_ = 0;
  int scaledHeight_ = 0;
  int maxTexture_ = 4096;
  bool targets_ = false;  // the renderer can draw into textures
  bool fullscreen_ = false;
  bool swallowText_ = false;  // the key just pressed was answered; its text must not be
  std::deque<Pending> keys_;
  std::array<std::uint32_t, kPageSize> shown_{};  // the last page, as colours, for redraws
};

}  // namespace skyvolta
