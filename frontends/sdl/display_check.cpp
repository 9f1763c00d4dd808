/*
 * Lists the SDL video drivers to try and, when none gives a window, builds one line that says why
 * for each of them. The reasons come from the environment and, for X11, from a trial connection to
 * the display's local socket. StderrKept diverts file descriptor 2 into a temporary file, so that
 * what libraries print can be taken with release() and quoted by whyNoWindow().
 */
#include "frontends/sdl/display_check.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace skyvolta {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// The display number of a display on this machine (":0", ":1.0", "unix:2"); -1 for others.
int localDisplayNumber(std::string_view display) {
  // Only the word goes and the colon stays: "unix:2" becomes ":2".
  if (display.starts_with("unix:")) display.remove_prefix(4);
  if (!display.starts_with(':')) return -1;
  display.remove_prefix(1);
  int number = 0;
  std::size_t digits = 0;
  for (; digits < display.size() && std::isdigit(static_cast<unsigned char>(display[digits]));
       ++digits) {
    number = number * 10 + (display[digits] - '0');
    // Checked at each digit, so that a long run of digits cannot overflow the int.
    if (number > 65'535) return -1;
  }
  // ":1.0" stops at the dot and gives 1; ":" and ":1x" give -1.
  if (digits == 0 || (digits < display.size() && display[digits] != '.')) return -1;
  return number;
}

// Whether a Unix socket at `path` takes a connection; a path starting with '@' is abstract.
bool socketAnswers(const std::string& path) {
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  socklen_t length = sizeof address;
  if (path[0] == '@') {
    address.sun_path[0] = '\0';
    // An abstract name is as long as the address length says, and zeros after it would count as
    // part of it, so the length must end right after the name.
    length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool answered = connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
  close(fd);
  return answered;
}

bool waylandReachable() {
  const std::string display = environment("WAYLAND_DISPLAY");
  // Without XDG_RUNTIME_DIR the library finds only an absolute path, and complains otherwise.
  return !environment("XDG_RUNTIME_DIR").empty() || display.starts_with('/');
}

// The last line of what the libraries said, as printable text of a reasonable length.
std::string lastLineOf(const std::string& said) {
  std::string line;
  std::size_t end = said.find_last_not_of("\r\n ");
  if (end == std::string::npos) return line;
  std::size_t start = said.find_last_of("\r\n", end);
  start = start == std::string::npos ? 0 : start + 1;
  for (const char c : said.substr(start, std::min<std::size_t>(end + 1 - start, 120))) {
    line += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  }
  return line;
}

// xDisplay() is asked again here, so the X11 answer reflects the moment of the message, not of the
// tries.
std::string why(const std::string& driver, int tries, double seconds) {
  if (driver == "x11") {
    const std::string display = environment("DISPLAY");
    switch (xDisplay()) {
      case XDisplay::kNotSet:
        return "X11: no display (DISPLAY is not set)";
      case XDisplay::kNobody:
        return "X11: no display at " + display;
      case XDisplay::kElsewhere:
        return "X11: the display at " + display + " cannot be reached or did not let the game in";
      case XDisplay::kListening:
        break;
    }
    char tried[64];
    std::snprintf(tried, sizeof tried, " (tried %d times in %.1f s)", tries, seconds);
    return "X11: the display at " + display + " did not let the game in" + (tries > 1 ? tried : "");
  }
  if (driver == "wayland") {
    const std::string display = environment("WAYLAND_DISPLAY");
    if (!waylandReachable()) return "Wayland: XDG_RUNTIME_DIR is not set";
    return "Wayland: no display at " + (display.empty() ? std::string("wayland-0") : display);
  }
  if (driver == "KMSDRM") return "the console's graphics (KMSDRM): none to be had";
  return driver + ": not available";
}

}  // namespace

std::vector<std::string> videoDriversToTry() {
  std::string list = environment("SDL_VIDEODRIVER");
  if (list.empty()) {
    // Only drivers that show a picture: left to itself SDL falls back on an invisible one and
    // the game would play to nobody.
    list = waylandReachable() ? "x11,wayland,KMSDRM" : "x11,KMSDRM";
  }
  std::vector<std::string> drivers;
  // Empty items are skipped: "x11,,wayland" gives two drivers. With no comma left, find returns
  // npos, min turns that into the list's end, and at = comma + 1 then ends the loop.
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    if (comma > at) drivers.push_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  return drivers;
}

XDisplay xDisplay() {
  const std::string display = environment("DISPLAY");
  if (display.empty()) return XDisplay::kNotSet;
  const int number = localDisplayNumber(display);
  if (number < 0) return XDisplay::kElsewhere;
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  // The abstract socket is tried first, then the file; either one answering is enough, since a
  // server may offer just one.
  return socketAnswers("@" + path) || socketAnswers(path) ? XDisplay::kListening
                                                          : XDisplay::kNobody;
}

std::string whyNoWindow(const std::vector<std::string>& drivers, const std::string& said, int tries,
                        double seconds) {
  std::string message;
  for (const std::string& driver : drivers) {
    if (!message.empty()) message += "; ";
    message += why(driver, tries, seconds);
  }
  if (message.empty()) return "no video driver to try (SDL_VIDEODRIVER is empty)";
  // Such as the X server's reason for refusing ("Authorization required ...").
  if (const std::string last = lastLineOf(said); !last.empty()) {
    message += " (the last the libraries said: " + last + ")";
  }
  return message;
}

StderrKept::StderrKept() {
  // Text still buffered belongs to the real stderr and must leave before descriptor 2 is swapped.
  std::fflush(stderr);
  kept_ = std::tmpfile();
  if (kept_ == nullptr) return;  // then it is shown as it comes
  saved_ = fcntl(2, F_DUPFD_CLOEXEC, 3);
  if (saved_ < 0 || dup2(fileno(kept_), 2) < 0) {
    // If either step failed the capture is given up, and kept_ goes back to null, which is how
    // release() knows that there is nothing to restore.
    if (saved_ >= 0) close(saved_);
    std::fclose(kept_);
    saved_ = -1;
    kept_ = nullptr;
  }
}

StderrKept::~StderrKept() {
  // Text not yet taken with release() is printed after all; once it was taken, this second call
  // returns nothing.
  const std::string text = release();
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
}

std::string StderrKept::release() {
  std::string text;
  if (kept_ == nullptr) return text;
  // Flushed while descriptor 2 still points at the file, so that the last buffered text is
  // captured and not shown.
  std::fflush(stderr);
  dup2(saved_, 2);
  close(saved_);
  std::rewind(kept_);
  char buffer[4096];
  // 16 full buffers of 4096 bytes make 65536; whatever follows is dropped with the file.
  for (std::size_t got;
       text.size() < 65'536 && (got = std::fread(buffer, 1, sizeof buffer, kept_)) > 0;) {
    text.append(buffer, got);
  }
  std::fclose(kept_);
  kept_ = nullptr;
  return text;
}

}  // namespace skyvolta
