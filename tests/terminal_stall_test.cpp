// A terminal that stops taking what it is sent (a stalled link, a paused program on the other
// side) slows the picture, never the game: skyvolta in a pseudo-terminal nobody reads still
// plays and answers its keys, and ends promptly when told to.

#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace skyvolta {
namespace {

using Clock = std::chrono::steady_clock;

// Waits up to `limit` for the child to end; its exit status, or -1 if it had not.
int waitFor(pid_t pid, std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return -1;
}

void type(int master, const char* keys) {
  for (const char* k = keys; *k != 0; ++k) {
    ASSERT_EQ(write(master, k, 1), 1) << std::strerror(errno);
  }
}

TEST(TerminalStall, ATerminalThatTakesNothingSlowsThePictureNotTheGame) {
  // Large pictures of pixels, so that the terminal's buffer fills within a second of play.
  winsize size{};
  size.ws_col = 200;
  size.ws_row = 60;
  size.ws_xpixel = 2000;
  size.ws_ypixel = 1200;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  ASSERT_GE(pid, 0) << std::strerror(errno);
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("TERM", "xterm-256color", 1);
    execl(SKYVOLTA_PROGRAM, "skyvolta", "--terminal", "--picture", "kitty", nullptr);
    _exit(127);
  }
  // Nothing is ever read from the terminal: the questions go unanswered, the pictures pile up.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  type(master, "\r");  // leave the title and fire: play goes on, a picture every frame
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  type(master, "8");  // a key in play, then the quit key
  const auto asked = Clock::now();
  type(master, "q");
  const int status = waitFor(pid, std::chrono::milliseconds(5000));
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
  if (status < 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  close(master);
  EXPECT_EQ(status, 0) << "the game did not end on q while its terminal took nothing";
  // Giving the terminal back waits a bounded while for it, and no more.
  EXPECT_LT(took.count(), 2500);
}

}  // namespace
}  // namespace skyvolta
