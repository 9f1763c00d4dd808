#include "frontends/terminal/terminal_signals.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace skyvolta::terminalSignals {
namespace {

constexpr int kRequests[] = {SIGWINCH, SIGTSTP, SIGCONT};
constexpr int kFatal[] = {SIGSEGV, SIGBUS, SIGFPE,  SIGILL,  SIGABRT,
                          SIGQUIT, SIGSYS, SIGTRAP, SIGXCPU, SIGXFSZ};
constexpr std::size_t kRequestCount = sizeof kRequests / sizeof kRequests[0];
constexpr std::size_t kFatalCount = sizeof kFatal / sizeof kFatal[0];

volatile sig_atomic_t requested[kRequestCount] = {};
struct sigaction previousRequest[kRequestCount];
struct sigaction previousFatal[kFatalCount];
struct sigaction previousPipe;
bool installed = false;

// What a fatal signal gives back, set while the terminal is taken.
volatile sig_atomic_t armed = 0;
volatile sig_atomic_t halfWritten = 0;
int armedFd = -1;
termios armedSettings{};
char armedBytes[512];
std::size_t armedLength = 0;

void onRequest(int signal) {
  for (std::size_t i = 0; i < kRequestCount; ++i) {
    if (kRequests[i] == signal) requested[i] = 1;
  }
}

// Writes what it can, waiting a little where the terminal is slow to take it (the descriptor
// does not block); a terminal that is gone, or does not take it in a second, is left.
void writeAll(const char* bytes, std::size_t length) {
  for (int waits = 0; length > 0 && waits < 10;) {
    const ssize_t n = write(armedFd, bytes, length);
    if (n > 0) {
      bytes += n;
      length -= static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return;
    pollfd ready{armedFd, POLLOUT, 0};
    poll(&ready, 1, 100);
    ++waits;
  }
}

void onFatal(int signal) {
  if (armed != 0) {
    armed = 0;
    // CAN ends the escape sequence of a picture the terminal was in the middle of.
    if (halfWritten != 0) writeAll("\x18", 1);
    writeAll(armedBytes, armedLength);
    tcsetattr(armedFd, TCSANOW, &armedSettings);
  }
  // Then the signal's own course: the handling it had before (the default one, or a sanitizer's
  // report). A fault returns to the faulting instruction and meets it; a sent signal is sent again.
  for (std::size_t i = 0; i < kFatalCount; ++i) {
    if (kFatal[i] == signal) sigaction(signal, &previousFatal[i], nullptr);
  }
  raise(signal);
}

bool take(std::size_t index) {
  if (requested[index] == 0) return false;
  requested[index] = 0;
  return true;
}

}  // namespace

void install() {
  if (installed) return;
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart
  action.sa_handler = onRequest;
  for (std::size_t i = 0; i < kRequestCount; ++i) {
    requested[i] = 0;
    sigaction(kRequests[i], &action, &previousRequest[i]);
  }
  struct sigaction fatal {};
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_NODEFER | SA_ONSTACK;
  fatal.sa_handler = onFatal;
  for (std::size_t i = 0; i < kFatalCount; ++i) sigaction(kFatal[i], &fatal, &previousFatal[i]);
  struct sigaction ignore {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &previousPipe);
  installed = true;
}

void remove() {
  if (!installed) return;
  disarm();
  for (std::size_t i = 0; i < kRequestCount; ++i)
    sigaction(kRequests[i], &previousRequest[i], nullptr);
  for (std::size_t i = 0; i < kFatalCount; ++i) sigaction(kFatal[i], &previousFatal[i], nullptr);
  sigaction(SIGPIPE, &previousPipe, nullptr);
  installed = false;
}

void arm(int fd, const termios& settings, std::string_view bytes) {
  armed = 0;
  armedFd = fd;
  armedSettings = settings;
  armedLength = std::min(bytes.size(), sizeof armedBytes);
  std::memcpy(armedBytes, bytes.data(), armedLength);
  halfWritten = 0;
  armed = 1;
}

void disarm() {
  armed = 0;
}

void midPicture(bool half) {
  halfWritten = half ? 1 : 0;
}

bool resized() {
  return take(0);
}
bool suspendAsked() {
  return take(1);
}
bool continued() {
  return take(2);
}

}  // namespace skyvolta::terminalSignals
