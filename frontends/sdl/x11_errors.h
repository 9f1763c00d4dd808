#pragma once

struct SDL_Window;

namespace skyvolta {

// SDL wakes its event wait by sending an event to the window over a second X connection; when the
// window is being closed, that event can reach the server after the window is gone. Xlib's
// default answer to any error is to end the process with status 1, which would turn a normal
// ending into a failure: this lets that one error pass and leaves every other to Xlib. Does
// nothing where the window system is not X11.
void passLateX11WakeUps();

// From now on, an X error saying that `window` no longer exists means that another program
// destroyed it: the error passes, and x11WindowTakenAway() holds. Does nothing where the window
// is not an X11 one.
void watchForX11WindowTakenAway(SDL_Window* window);
bool x11WindowTakenAway();

}  // namespace skyvolta
