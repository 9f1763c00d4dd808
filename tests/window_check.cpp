// The end-to-end window test's eyes and hands on the X display:
//   window_check title WINDOW   exit 0 when the window shows the title page, as the headless
//                               machine draws it, in its 4:3 picture with black bars; else 1
//   window_check close WINDOW   asks the window to close, as a window manager's close button does
//   window_check snap WINDOW FILE.png
//                               keeps what the window shows now as a picture
//   window_check shows SNAP.png PAGE.png...
//                               exit 0 when the kept picture shows one of the pages (320 x 200,
//                               as skyvolta-replay --png writes them) in its 4:3 picture; else 1
//   window_check terminal WINDOW
//                               exit 0 when a terminal's window shows the title page pixel for
//                               pixel, sharp and in 4:3, at whatever scale and place; else 1
//   window_check hang-up        serves a display of this machine that hangs up on every client,
//                               as an X server starting over does; prints it (":N") and serves
//                               until killed
// WINDOW is an X window id, in decimal or 0x hex.

#include <png.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/common/picture_shape.h"
#include "frontends/common/png_file.h"
#include "frontends/headless/headless_platform.h"
#include "game/game.h"
#include "platform/palette.h"

// Last: Xlib's macros (KeyPress among them) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#undef KeyPress

namespace {

using skyvolta::HeadlessPlatform;
using skyvolta::kScreenHeight;
using skyvolta::kScreenWidth;

// The page the game shows while it waits on its title.
HeadlessPlatform::Page titlePage() {
  HeadlessPlatform platform;
  HeadlessPlatform::Page title{};
  platform.onPresent([&](const HeadlessPlatform::Page& page) {
    if (platform.polls() == 0) title = page;
  });
  platform.pressDuringKeyWait(skyvolta::KeyPress::text('q'));
  skyvolta::runProgram(platform, skyvolta::runGame);
  return title;
}

// Pixels as 0xRRGGBB, row by row.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;
  std::uint32_t at(int x, int y) const {
    return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(x)];
  }
};

Picture ofPage(const HeadlessPlatform::Page& page) {
  Picture picture{kScreenWidth, kScreenHeight, {}};
  for (const std::uint8_t colour : page) picture.rgb.push_back(skyvolta::kPalette[colour]);
  return picture;
}

bool grab(Display* display, Window window, Picture& picture) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  picture.width = attributes.width;
  picture.height = attributes.height;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(picture.width),
                            static_cast<unsigned>(picture.height), AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  picture.rgb.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      picture.rgb[static_cast<std::size_t>(y) * picture.width + x] =
          static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    }
  }
  XDestroyImage(image);
  return true;
}

bool readPng(const char* path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path)) return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return false;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb.clear();
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    picture.rgb.push_back(
        static_cast<std::uint32_t>(bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]));
  }
  return true;
}

bool near(std::uint32_t got, std::uint32_t want) {
  // Linear filtering may round a channel by a step or two even inside a flat area.
  for (int shift = 0; shift <= 16; shift += 8) {
    const int g = static_cast<int>((got >> shift) & 0xFF);
    const int w = static_cast<int>((want >> shift) & 0xFF);
    if (std::abs(g - w) > 3) return false;
  }
  return true;
}

struct Comparison {
  int checked = 0, lit = 0, wrong = 0;
};

// Compares what a window shows with a page; `tell` prints the first few differences.
Comparison compare(const Picture& shown, const Picture& page, bool tell) {
  Comparison c;
  const skyvolta::Rect r = skyvolta::pictureRect({shown.width, shown.height});
  // The page is enlarged by whole steps and then, where the picture is no whole multiple of it,
  // smoothed: a screen pixel mixes its page pixel with the neighbours in that direction only.
  // Where those neighbours are all one colour, the middle of the pixel shows exactly that colour;
  // elsewhere each channel lies between the neighbours' lowest and highest.
  const int reachX = r.width % kScreenWidth == 0 ? 0 : 1;
  const int reachY = r.height % kScreenHeight == 0 ? 0 : 1;
  for (int y = 1; y < kScreenHeight - 1; ++y) {
    for (int x = 1; x < kScreenWidth - 1; ++x) {
      const std::uint32_t colour = page.at(x, y);
      bool flat = true;
      std::uint32_t low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
      for (int dy = -reachY; dy <= reachY; ++dy) {
        for (int dx = -reachX; dx <= reachX; ++dx) {
          const std::uint32_t n = page.at(x + dx, y + dy);
          flat = flat && n == colour;
          for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], (n >> (8 * k)) & 0xFF);
            high[k] = std::max(high[k], (n >> (8 * k)) & 0xFF);
          }
        }
      }
      const int sx = r.x + static_cast<int>((x + 0.5) * r.width / kScreenWidth);
      const int sy = r.y + static_cast<int>((y + 0.5) * r.height / kScreenHeight);
      const std::uint32_t got = shown.at(sx, sy);
      bool right = true;
      if (flat) {
        right = near(got, colour);
        if (colour != 0) ++c.lit;
      } else {
        for (int k = 0; k < 3; ++k) {
          const int channel = static_cast<int>((got >> (8 * k)) & 0xFF);
          right = right && channel + 3 >= static_cast<int>(low[k]) &&
                  channel <= static_cast<int>(high[k]) + 3;
        }
      }
      ++c.checked;
      if (!right) {
        if (tell && c.wrong < 5) {
          std::fprintf(stderr, "page (%d, %d) %06x: screen (%d, %d) shows %06x\n", x, y, colour, sx,
                       sy, got);
        }
        ++c.wrong;
      }
    }
  }
  // The bars, where there are any, are black.
  for (int y = 0; y < shown.height; y += 7) {
    for (int x = 0; x < shown.width; x += 7) {
      const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
      if (inside) continue;
      ++c.checked;
      if (!near(shown.at(x, y), 0)) ++c.wrong;
    }
  }
  if (tell) {
    std::fprintf(stderr, "window %dx%d, picture %dx%d at (%d, %d): %d points, %d lit, %d wrong\n",
                 shown.width, shown.height, r.width, r.height, r.x, r.y, c.checked, c.lit, c.wrong);
  }
  return c;
}

int checkTitle(Display* display, Window window) {
  Picture shown;
  if (!grab(display, window, shown)) return 2;
  const Comparison c = compare(shown, ofPage(titlePage()), true);
  return c.wrong == 0 && c.lit > 1000 ? 0 : 1;
}

// How many of the page's pixels the middle of whose place in `r` does not show exactly their
// colour: with nearest-neighbour steps every one does.
int sharpWrong(const Picture& shown, const Picture& page, skyvolta::Rect r, bool tell) {
  int wrong = 0;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int sx = r.x + static_cast<int>((x + 0.5) * r.width / kScreenWidth);
      const int sy = r.y + static_cast<int>((y + 0.5) * r.height / kScreenHeight);
      if (near(shown.at(sx, sy), page.at(x, y))) continue;
      if (tell && wrong < 5) {
        std::fprintf(stderr, "page (%d, %d) %06x: screen (%d, %d) shows %06x\n", x, y,
                     page.at(x, y), sx, sy, shown.at(sx, sy));
      }
      ++wrong;
    }
  }
  return wrong;
}

// A terminal puts the picture where its cells allow. It is found by the title's red banner,
// which spans the page's pixels 48 to 263 across and 80 to 119 down; its edges give the scale to
// a pixel or two, and of the 4:3 pictures near that, the one that matches best is the one shown.
// It must match at every page pixel, and no pixel of it may be a blend of two colours.
int checkTerminal(Display* display, Window window) {
  Picture shown;
  if (!grab(display, window, shown)) return 2;
  const std::uint32_t red = skyvolta::kPalette[4];
  int left = shown.width, right = -1, top = shown.height, bottom = -1;
  for (int y = 0; y < shown.height; ++y) {
    for (int x = 0; x < shown.width; ++x) {
      if (!near(shown.at(x, y), red)) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) {
    std::fprintf(stderr, "no red banner on the screen\n");
    return 1;
  }
  const Picture page = ofPage(titlePage());
  const int guess = (bottom - top + 1) * kScreenHeight / 40;
  skyvolta::Rect r;
  int wrong = -1;
  for (int h = guess - 8; h <= guess + 8; ++h) {
    for (const int w : {4 * h / 3, (4 * h + 2) / 3}) {
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          const skyvolta::Rect c{left - 48 * w / kScreenWidth + dx,
                                 top - 80 * h / kScreenHeight + dy, w, h};
          if (c.x < 0 || c.y < 0 || c.x + c.width > shown.width || c.y + c.height > shown.height) {
            continue;
          }
          const int cWrong = sharpWrong(shown, page, c, false);
          if (wrong < 0 || cWrong < wrong) r = c, wrong = cWrong;
        }
      }
    }
  }
  if (wrong != 0) sharpWrong(shown, page, r, true);
  int blended = 0;
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      bool known = false;
      for (const std::uint32_t c : skyvolta::kPalette) known = known || near(shown.at(x, y), c);
      if (!known) ++blended;
    }
  }
  std::fprintf(stderr,
               "window %dx%d, picture %dx%d at (%d, %d): %d page pixels, %d wrong, %d screen "
               "pixels of no palette colour\n",
               shown.width, shown.height, r.width, r.height, r.x, r.y, kScreenWidth * kScreenHeight,
               wrong, blended);
  return wrong == 0 && blended == 0 ? 0 : 1;
}

int snap(Display* display, Window window, const char* path) {
  Picture shown;
  if (!grab(display, window, shown)) return 2;
  for (std::uint32_t& p : shown.rgb) p |= 0xFF000000;
  const std::string error =
      skyvolta::writePng(path, shown.rgb.data(), shown.width, shown.height, false);
  if (error.empty()) return 0;
  std::fprintf(stderr, "window_check: %s: %s\n", path, error.c_str());
  return 2;
}

int shows(const char* snapPath, char** pages, int count) {
  Picture shown;
  if (!readPng(snapPath, shown)) {
    std::fprintf(stderr, "window_check: cannot read %s\n", snapPath);
    return 2;
  }
  int fewestWrong = -1, matches = 0;
  const char* closest = "";
  const char* first = nullptr;
  for (int i = 0; i < count; ++i) {
    Picture page;
    if (!readPng(pages[i], page) || page.width != kScreenWidth || page.height != kScreenHeight) {
      std::fprintf(stderr, "window_check: %s is not a page\n", pages[i]);
      return 2;
    }
    const Comparison c = compare(shown, page, false);
    if (c.wrong == 0 && c.lit > 100) {
      if (first == nullptr) first = pages[i];
      ++matches;
      continue;
    }
    if (fewestWrong < 0 || c.wrong < fewestWrong) {
      fewestWrong = c.wrong;
      closest = pages[i];
    }
  }
  if (first != nullptr) {
    std::fprintf(stderr, "the window shows %s (%d of the %d pages look so)\n", first, matches,
                 count);
    return 0;
  }
  std::fprintf(stderr, "the window shows none of the %d pages; the closest, %s:\n", count, closest);
  Picture page;
  if (count > 0 && readPng(closest, page)) compare(shown, page, true);
  return 1;
}

int askToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, window, False, NoEventMask, &event)) return 2;
  XSync(display, False);
  return 0;
}

}  // namespace

// Listens where an X client looks first for display N (the abstract socket), on the first
// number free, and hangs up on whoever comes.
int serveHangUps() {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 2;
  for (int number = 90; number < 300; ++number) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const int length = std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1,
                                     "/tmp/.X11-unix/X%d", number);
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) continue;
    if (listen(fd, 16) != 0) return 2;
    std::printf(":%d\n", number);
    std::fflush(stdout);
    for (;;) {
      const int client = accept(fd, nullptr, nullptr);
      if (client >= 0) close(client);
    }
  }
  return 2;
}

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "hang-up" && argc == 2) return serveHangUps();
  if (command == "shows" && argc >= 3) return shows(argv[2], argv + 3, argc - 3);
  const int wanted = command == "snap" ? 4 : 3;
  if (argc != wanted) {
    std::fprintf(stderr,
                 "usage: window_check title|close|terminal WINDOW | snap WINDOW FILE.png | shows "
                 "SNAP.png PAGE.png... | hang-up\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window_check: cannot open the display\n");
    return 2;
  }
  const Window window = std::strtoul(argv[2], nullptr, 0);
  const int status = command == "title"      ? checkTitle(display, window)
                     : command == "close"    ? askToClose(display, window)
                     : command == "terminal" ? checkTerminal(display, window)
                     : command == "snap"     ? snap(display, window, argv[3])
                                             : 2;
  XCloseDisplay(display);
  return status;
}
