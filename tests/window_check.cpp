// The end-to-end window tests' eyes and hands on the X display:
//   window_check title WINDOW      exit 0 when the window shows the title page, as the headless
//                                  machine draws it, in its 4:3 picture with black bars; else 1
//   window_check terminal WINDOW   exit 0 when a terminal's window shows the title page's pixels
//                                  sharp, in 4:3, at whatever scale and place; else 1
//   window_check shot WINDOW FILE  writes what the window shows as a PNG file
//   window_check close WINDOW      asks the window to close, as a window manager's close button
//   does
// WINDOW is an X window id, in decimal or 0x hex.

#include <algorithm>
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

bool near(unsigned long pixel, std::uint32_t rgb) {
  // Linear filtering may round a channel by a step or two even inside a flat area.
  for (int shift = 0; shift <= 16; shift += 8) {
    const int got = static_cast<int>((pixel >> shift) & 0xFF);
    const int want = static_cast<int>((rgb >> shift) & 0xFF);
    if (std::abs(got - want) > 3) return false;
  }
  return true;
}

XImage* grab(Display* display, Window window, int& width, int& height) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return nullptr;
  width = attributes.width, height = attributes.height;
  return XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                   static_cast<unsigned>(height), AllPlanes, ZPixmap);
}

// Counts the pages pixels whose neighbourhood is all one colour and the middle of whose place
// in `r` on the screen does not show exactly that colour; this holds whatever smoothing the last
// step does. `lit` counts the ones not black.
int wrongPixels(XImage* image, const HeadlessPlatform::Page& page, skyvolta::Rect r, int& checked,
                int& lit, int report = 5) {
  int wrong = 0;
  for (int y = 1; y < kScreenHeight - 1; ++y) {
    for (int x = 1; x < kScreenWidth - 1; ++x) {
      const std::uint8_t colour = page[static_cast<std::size_t>(y * kScreenWidth + x)];
      bool flat = true;
      for (int dy = -1; dy <= 1 && flat; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          flat = flat && page[static_cast<std::size_t>((y + dy) * kScreenWidth + x + dx)] == colour;
        }
      }
      if (!flat) continue;
      const int sx = r.x + static_cast<int>((x + 0.5) * r.width / kScreenWidth);
      const int sy = r.y + static_cast<int>((y + 0.5) * r.height / kScreenHeight);
      ++checked;
      if (colour != 0) ++lit;
      if (!near(XGetPixel(image, sx, sy), skyvolta::kPalette[colour])) {
        if (wrong < report) {
          std::fprintf(stderr, "page (%d, %d) colour %d: screen (%d, %d) shows %06lx\n", x, y,
                       colour, sx, sy, XGetPixel(image, sx, sy) & 0xFFFFFF);
        }
        ++wrong;
      }
    }
  }
  return wrong;
}

int checkTitle(Display* display, Window window) {
  int width = 0, height = 0;
  XImage* image = grab(display, window, width, height);
  if (image == nullptr) return 2;
  const HeadlessPlatform::Page page = titlePage();
  const skyvolta::Rect r = skyvolta::pictureRect({width, height});
  int checked = 0, lit = 0;
  int wrong = wrongPixels(image, page, r, checked, lit);
  // The bars, where there are any, are black.
  for (int y = 0; y < height; y += 7) {
    for (int x = 0; x < width; x += 7) {
      const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
      if (inside) continue;
      ++checked;
      if (!near(XGetPixel(image, x, y), 0)) ++wrong;
    }
  }
  XDestroyImage(image);
  std::fprintf(stderr, "window %dx%d, picture %dx%d at (%d, %d): %d points, %d lit, %d wrong\n",
               width, height, r.width, r.height, r.x, r.y, checked, lit, wrong);
  return wrong == 0 && lit > 1000 ? 0 : 1;
}

// A terminal puts the picture where its cells allow: it is found by the title's red banner,
// which spans the page's pixels 48 to 263 across and 80 to 119 down. The picture is 4:3: only
// such rectangles are tried.
int checkTerminal(Display* display, Window window) {
  int width = 0, height = 0;
  XImage* image = grab(display, window, width, height);
  if (image == nullptr) return 2;
  const std::uint32_t red = skyvolta::kPalette[4];
  int left = width, right = -1, top = height, bottom = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!near(XGetPixel(image, x, y), red)) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  if (right < 0) {
    std::fprintf(stderr, "no red banner on the screen\n");
    XDestroyImage(image);
    return 1;
  }
  // The banner's edges give the scale only to a pixel or two; of the 4:3 pictures near it, the
  // one whose pixels match best is the one shown, and it must match in every flat place.
  const HeadlessPlatform::Page page = titlePage();
  const int guess = (bottom - top + 1) * kScreenHeight / 40;
  skyvolta::Rect r;
  int checked = 0, lit = 0, wrong = -1;
  for (int h = guess - 8; h <= guess + 8; ++h) {
    for (const int w : {4 * h / 3, (4 * h + 2) / 3}) {
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          const skyvolta::Rect c{left - 48 * w / kScreenWidth + dx,
                                 top - 80 * h / kScreenHeight + dy, w, h};
          if (c.x < 0 || c.y < 0 || c.x + c.width > width || c.y + c.height > height) continue;
          int cChecked = 0, cLit = 0;
          const int cWrong = wrongPixels(image, page, c, cChecked, cLit, 0);
          if (wrong < 0 || cWrong < wrong) r = c, wrong = cWrong, checked = cChecked, lit = cLit;
        }
      }
    }
  }
  if (wrong > 0) wrongPixels(image, page, r, checked, lit, 5);
  // Sharp: every pixel of the picture is one of the 16 colours, none a blend of two.
  int blended = 0;
  for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, height); ++y) {
    for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, width); ++x) {
      bool known = false;
      for (const std::uint32_t c : skyvolta::kPalette)
        known = known || near(XGetPixel(image, x, y), c);
      if (!known) ++blended;
    }
  }
  XDestroyImage(image);
  std::fprintf(stderr,
               "window %dx%d, picture %dx%d at (%d, %d): %d points, %d lit, %d wrong, "
               "%d pixels of no palette colour\n",
               width, height, r.width, r.height, r.x, r.y, checked, lit, wrong, blended);
  return wrong == 0 && lit > 1000 && blended == 0 ? 0 : 1;
}

int shoot(Display* display, Window window, const char* path) {
  int width = 0, height = 0;
  XImage* image = grab(display, window, width, height);
  if (image == nullptr) return 2;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels[static_cast<std::size_t>(y) * width + x] =
          0xFF000000u | static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    }
  }
  XDestroyImage(image);
  const std::string error = skyvolta::writePng(path, pixels.data(), width, height, false);
  if (!error.empty()) std::fprintf(stderr, "window_check: %s: %s\n", path, error.c_str());
  return error.empty() ? 0 : 1;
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

int main(int argc, char** argv) {
  const bool shot = argc == 4 && std::string(argv[1]) == "shot";
  if (argc != 3 && !shot) {
    std::fprintf(
        stderr, "usage: window_check title|terminal|close WINDOW, window_check shot WINDOW FILE\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window_check: cannot open the display\n");
    return 2;
  }
  const Window window = std::strtoul(argv[2], nullptr, 0);
  const std::string command = argv[1];
  const int status = command == "title"      ? checkTitle(display, window)
                     : command == "terminal" ? checkTerminal(display, window)
                     : shot                  ? shoot(display, window, argv[3])
                     : command == "close"    ? askToClose(display, window)
                                             : 2;
  XCloseDisplay(display);
  return status;
}
