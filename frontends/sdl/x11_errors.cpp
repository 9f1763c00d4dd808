/*
 * Chains one process-wide Xlib error handler in front of the previous one; it shares the watched
 * window id and a flag with the functions below, so a watch takes effect only once
 * passLateX11WakeUps() has run.
 */
#include "frontends/sdl/x11_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if SKYVOLTA_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace skyvolta {

#if SKYVOLTA_HAVE_X11
namespace {
XErrorHandler defaultHandler = nullptr;
XID watchedWindow = 0;
volatile bool takenAway = false;

int passKnownErrors(Display* display, XErrorEvent* error) {
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
  // Zero means no window is watched yet, so an error with resource id 0 cannot match.
  if (gone && watchedWindow != 0 && error->resourceid == watchedWindow) {
    takenAway = true;
    return 0;
  }
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return defaultHandler != nullptr ? defaultHandler(display, error) : 0;
}
}  // namespace

void passLateX11WakeUps() {
  // Installing twice would return passKnownErrors as its own predecessor, and it would recurse
  // without end.
  if (defaultHandler == nullptr) defaultHandler = XSetErrorHandler(passKnownErrors);
}

void watchForX11WindowTakenAway(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL checks this version before filling the struct.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    watchedWindow = info.info.x11.window;
  }
}

bool x11WindowTakenAway() {
  return takenAway;
}
#else
void passLateX11WakeUps() {}
void watchForX11WindowTakenAway(SDL_Window*) {}
bool x11WindowTakenAway() {
  return false;
}
#endif

}  // namespace skyvolta
