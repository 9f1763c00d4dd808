#pragma once

// Finding a display to open the window on, and saying in a player's words why there was none.

#include <cstdio>
#include <string>
#include <vector>

namespace skyvolta {

// The video drivers to try, best first: SDL_VIDEODRIVER when it is set, else X11, Wayland where
// its library can reach one, and the console's own graphics (KMSDRM).
std::vector<std::string> videoDriversToTry();

// What is at the X display that DISPLAY names.
enum class XDisplay {
  kNotSet,     // DISPLAY is not set
  kNobody,     // a display of this machine that nothing listens at
  kListening,  // a display of this machine that takes connections
  kElsewhere,  // one reached over the network, which cannot be told without its protocol
};
XDisplay xDisplay();

// Why no window could be opened on any of `drivers`, one line: what each one met. `said` is what
// the libraries wrote meanwhile, whose last line may tell why a display refused; `tries` is how
// often and `seconds` how long the display was tried.
std::string whyNoWindow(const std::vector<std::string>& drivers, const std::string& said, int tries,
                        double seconds);

// While it lives, what is written on stderr (by the libraries SDL loads as it starts) is kept
// instead of shown, so that a failure can be told in one line of the program's own.
class StderrKept {
 public:
  StderrKept();
  ~StderrKept();
  StderrKept(const StderrKept&) = delete;
  StderrKept& operator=(const StderrKept&) = delete;

  // Gives stderr back and returns what was written on it meanwhile.
  std::string release();

 private:
  std::FILE* kept_ = nullptr;  // an unnamed file holding what was written, if any
  int saved_ = -1;             // stderr as it was, while kept_ is
};

}  // namespace skyvolta
