#include "frontends/sdl/x11_errors.h"

#if SKYVOLTA_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace skyvolta {

#if SKYVOLTA_HAVE_X11
namespace {
XErrorHandler defaultHandler = nullptr;

int passLateWakeUp(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
  return defaultHandler != nullptr ? defaultHandler(display, error) : 0;
}
}  // namespace

void passLateX11WakeUps() {
  if (defaultHandler == nullptr) defaultHandler = XSetErrorHandler(passLateWakeUp);
}
#else
void passLateX11WakeUps() {}
#endif

}  // namespace skyvolta
