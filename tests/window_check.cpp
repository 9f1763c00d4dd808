// The end-to-end window test's eyes and hands on the X display:
//   window_check title WINDOW   exit 0 when the window shows the title page, as the headless
//                               machine draws it, in its 4:3 picture with black bars; else 1
//   window_check close WINDOW   asks the window to close, as a window manager's close button does
//   window_check hang-up        serves a display of this machine that hangs up on every client,
//                               as an X server starting over does; prints it (":N") and serves
//                               until killed
// WINDOW is an X window id, in decimal or 0x hex.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontends/common/picture_shape.h"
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

int checkTitle(Display* display, Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return 2;
  const int width = attributes.width, height = attributes.height;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (image == nullptr) return 2;
  const HeadlessPlatform::Page page = titlePage();
  const skyvolta::Rect r = skyvolta::pictureRect({width, height});

  // Where the neighbourhood of a page pixel is all one colour, the middle of that pixel on the
  // screen must show exactly that colour: this holds whatever smoothing the last step does.
  int checked = 0, lit = 0, wrong = 0;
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
        if (wrong < 5) {
          std::fprintf(stderr, "page (%d, %d) colour %d: screen (%d, %d) shows %06lx\n", x, y,
                       colour, sx, sy, XGetPixel(image, sx, sy) & 0xFFFFFF);
        }
        ++wrong;
      }
    }
  }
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
  if (argc == 2 && std::strcmp(argv[1], "hang-up") == 0) return serveHangUps();
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_check title|close WINDOW, or window_check hang-up\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "window_check: cannot open the display\n");
    return 2;
  }
  const Window window = std::strtoul(argv[2], nullptr, 0);
  const std::string command = argv[1];
  const int status = command == "title"   ? checkTitle(display, window)
                     : command == "close" ? askToClose(display, window)
                                          : 2;
  XCloseDisplay(display);
  return status;
}
