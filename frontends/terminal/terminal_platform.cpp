#include "frontends/terminal/terminal_platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "frontends/common/stop_signals.h"
#include "frontends/common/system_clock.h"
#include "frontends/terminal/kitty_picture.h"
#include "frontends/terminal/sixel_picture.h"
#include "frontends/terminal/terminal_signals.h"

namespace skyvolta {
namespace {

constexpr std::int64_t kPictureNanoseconds =
    kNanosecondsPerSecond / TerminalPlatform::kPicturesPerSecond;
// The longest single sleep: a signal normally cuts it short, this bounds the case where it
// came just before the sleep began.
constexpr std::int64_t kLongestSleep = 50'000'000;
// How long the last bytes may take on the way out before the terminal is taken as gone.
constexpr std::int64_t kFarewellNanoseconds = 500'000'000;
// Where the terminal does not say, a cell's size in pixels is taken to be this.
constexpr int kGuessedCellWidth = 8, kGuessedCellHeight = 16;

// Bytes as they come, without echo, with no signals from keys (Ctrl+C and Ctrl+Z come as bytes
// and the program answers them), no flow control and no output processing.
termios rawFrom(const termios& t) {
  termios raw = t;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  return raw;
}

// The alternate screen, the cursor hidden, no wrapping at the right edge (a cell written in the
// last column must not scroll the screen).
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l\x1b[?7l";
// The kitty keyboard protocol: keys without text (the keypad, Shift or Ctrl alone) reported,
// with their repeats and releases told apart. Pushed on the terminal's stack, and popped.
constexpr std::string_view kKeyboardOn = "\x1b[>27u";
constexpr std::string_view kKeyboardOff = "\x1b[<u";
// Colours, wrapping and the cursor as a terminal starts with them, and the main screen.
constexpr std::string_view kLeave = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

}  // namespace

bool TerminalPlatform::available() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

std::unique_ptr<TerminalPlatform> TerminalPlatform::open(CommandLine::Picture picture,
                                                         const Font* font, std::string& error) {
  std::unique_ptr<TerminalPlatform> platform(new TerminalPlatform());
  if (!platform->start(picture, font, error)) {
    platform->restoreDisplay();
    return nullptr;
  }
  return platform;
}

TerminalPlatform::~TerminalPlatform() {
  restoreDisplay();
}

bool TerminalPlatform::start(CommandLine::Picture asked, const Font* font, std::string& error) {
  if (!available()) {
    error = "standard input and output are not a terminal";
    return false;
  }
  if (tcgetattr(in_, &saved_) != 0) {
    error = std::string("cannot read the terminal's settings: ") + std::strerror(errno);
    return false;
  }
  // Writes must never wait for the terminal. Its own open file description can be made
  // non-blocking without touching the one the shell shares with us; failing that, standard
  // output's is, and its flags are given back at the end.
  if (const char* name = ttyname(STDOUT_FILENO); name != nullptr) {
    out_ = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  ownOut_ = out_ >= 0;
  if (!ownOut_) {
    out_ = STDOUT_FILENO;
    outFlags_ = fcntl(out_, F_GETFL);
    if (outFlags_ >= 0) fcntl(out_, F_SETFL, outFlags_ | O_NONBLOCK);
  }
  stopSignals::install();
  terminalSignals::install();

  takeTerminal();
  probe();
  readScreen();
  const CommandLine::Picture chosen = choosePicture(asked, answers_, screen_.knowsPixels());
  if (chosen != CommandLine::Picture::kCells && !screen_.knowsPixels()) {
    screen_.cellWidth = kGuessedCellWidth;
    screen_.cellHeight = kGuessedCellHeight;
  }
  picture_ = chosen;
  const CellColours colours = chooseColours(answers_, environment("COLORTERM"), environment("TERM"),
                                            !environment("TMUX").empty());
  switch (picture_) {
    case CommandLine::Picture::kKitty:
      encoder_ = std::make_unique<KittyPicture>();
      break;
    case CommandLine::Picture::kSixel:
      encoder_ =
          std::make_unique<SixelPicture>(Size{answers_.graphicsWidth, answers_.graphicsHeight});
      break;
    default:
      encoder_ = std::make_unique<CellPicture>(colours, font);
      break;
  }
  encoder_->setScreen(screen_);
  if (answers_.kittyKeyboard) writeNow(kKeyboardOn);
  arm();
  return true;
}

std::string TerminalPlatform::leaveBytes() const {
  std::string bytes;
  if (answers_.kittyKeyboard) bytes += kKeyboardOff;
  if (encoder_) bytes += encoder_->farewell();
  bytes += kLeave;
  return bytes;
}

void TerminalPlatform::arm() {
  terminalSignals::arm(out_, saved_, leaveBytes());
}

void TerminalPlatform::probe() {
  const std::int64_t until = now() + kProbeNanoseconds;
  const auto ask = [&](std::string_view questions) {
    answers_.attributes = false;
    writeNow(questions);
    while (!answers_.attributes && !gone_) {
      const std::int64_t left = until - now();
      if (left <= 0) return;
      pollfd fd{in_, POLLIN, 0};
      const timespec wait{static_cast<time_t>(left / kNanosecondsPerSecond),
                          static_cast<long>(left % kNanosecondsPerSecond)};
      if (ppoll(&fd, 1, &wait, nullptr) <= 0) continue;
      readInput();
      for (const TerminalEvent& e : events_) noteAnswer(answers_, e);
      events_.clear();
    }
  };
  ask(probeQuestions());
  if (answers_.attributes && !answers_.multiplexer) ask(graphicsQuestions(answers_.sixel));
}

void TerminalPlatform::takeTerminal() {
  const termios raw = rawFrom(saved_);
  tcsetattr(in_, TCSANOW, &raw);
  std::string enter(kEnter);
  if (answers_.kittyKeyboard) enter += kKeyboardOn;
  writeNow(enter);
  taken_ = true;
  wholeOwed_ = true;
  arm();  // from now on a fatal signal gives the terminal back too
}

void TerminalPlatform::giveTerminalBack() {
  if (!taken_) return;
  taken_ = false;
  terminalSignals::disarm();
  // A picture half written would swallow what follows: finish it, or cancel it.
  const std::int64_t until = now() + kFarewellNanoseconds;
  while (!sending_.empty() && !gone_ && now() < until) {
    pollfd fd{out_, POLLOUT, 0};
    poll(&fd, 1, 10);
    flush();
  }
  std::string leave;
  if (!sending_.empty()) leave += '\x18';  // CAN
  sending_.clear();
  sent_ = 0;
  terminalSignals::midPicture(false);
  leave += leaveBytes();
  writeNow(leave);
  tcsetattr(in_, TCSANOW, &saved_);
}

void TerminalPlatform::writeNow(std::string_view bytes) {
  const std::int64_t until = now() + kFarewellNanoseconds;
  while (!bytes.empty() && !gone_) {
    const ssize_t n = write(out_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) {
      gone_ = true;
      return;
    }
    if (now() >= until) return;
    pollfd fd{out_, POLLOUT, 0};
    poll(&fd, 1, 10);
  }
}

void TerminalPlatform::restoreDisplay() {
  stopSignals::endBegins();
  giveTerminalBack();
  terminalSignals::remove();
  if (ownOut_ && out_ >= 0) close(out_);
  if (!ownOut_ && outFlags_ >= 0) fcntl(STDOUT_FILENO, F_SETFL, outFlags_);
  ownOut_ = false;
  outFlags_ = -1;
  out_ = -1;
}

void TerminalPlatform::readScreen() {
  winsize size{};
  if (ioctl(out_ >= 0 ? out_ : in_, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
    size.ws_col = 80;
    size.ws_row = 24;
  }
  TerminalScreen s;
  s.columns = size.ws_col;
  s.rows = size.ws_row;
  if (size.ws_xpixel > 0 && size.ws_ypixel > 0) {
    s.cellWidth = size.ws_xpixel / s.columns;
    s.cellHeight = size.ws_ypixel / s.rows;
  } else if (answers_.cellWidth > 0 && answers_.cellHeight > 0) {
    s.cellWidth = answers_.cellWidth;
    s.cellHeight = answers_.cellHeight;
  } else if (answers_.areaWidth > 0 && answers_.areaHeight > 0) {
    s.cellWidth = answers_.areaWidth / s.columns;
    s.cellHeight = answers_.areaHeight / s.rows;
  } else if (screen_.knowsPixels()) {
    s.cellWidth = screen_.cellWidth;  // the font did not change with the size
    s.cellHeight = screen_.cellHeight;
  }
  if (s == screen_ && encoder_) return;
  screen_ = s;
  fits_ = roomForPicture(screen_);
  wholeOwed_ = true;
  if (encoder_) encoder_->setScreen(screen_);
}

void TerminalPlatform::suspend() {
  giveTerminalBack();
  // Stop as Ctrl+Z would have stopped us, and carry on from here once continued.
  struct sigaction standard {
  }, ours{};
  sigemptyset(&standard.sa_mask);
  standard.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &standard, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  terminalSignals::continued();
  takeTerminal();
  readScreen();
}

void TerminalPlatform::endNow() {
  throw ProgramEnd{0};
}

void TerminalPlatform::readInput() {
  if (!taken_) return;  // the terminal is the shell's meanwhile
  char buffer[4096];
  for (int reads = 0; reads < 16; ++reads) {
    pollfd fd{in_, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) return;
    if ((fd.revents & POLLIN) == 0) {
      if ((fd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) gone_ = true;
      return;
    }
    const ssize_t n = read(in_, buffer, sizeof buffer);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
      gone_ = true;  // readable, yet nothing to read: the terminal closed
      return;
    }
    if (n < 0) return;
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)), now(), keys_, events_);
  }
}

void TerminalPlatform::handle(const TerminalEvent& event) {
  switch (event.kind) {
    case TerminalEvent::Kind::kInterrupt:
      endNow();
    case TerminalEvent::Kind::kSuspend:
      suspend();
      break;
    default:
      // An answer that came late: it may still tell the cells' size.
      noteAnswer(answers_, event);
      readScreen();
      break;
  }
}

void TerminalPlatform::service(bool draw) {
  if (stopSignals::requested() || gone_) endNow();
  if (terminalSignals::suspendAsked()) suspend();
  if (terminalSignals::continued() && taken_) {
    // Continued after a stop we did not see coming: the shell may have had the terminal.
    taken_ = false;
    takeTerminal();
  }
  if (terminalSignals::resized()) readScreen();
  readInput();
  std::vector<TerminalEvent> events;
  events.swap(events_);
  for (const TerminalEvent& e : events) handle(e);
  decoder_.settle(now(), keys_);
  flush();
  if (stopSignals::requested() || gone_) endNow();
  if (draw) drawPicture(now());
}

void TerminalPlatform::pumpInput() {
  service(false);
}

void TerminalPlatform::present(const std::uint8_t* page) {
  std::memcpy(page_.data(), page, page_.size());
  pageOwed_ = true;
}

void TerminalPlatform::drawPicture(std::int64_t t) {
  if (!taken_ || !sending_.empty() || t < nextPicture_ || !(wholeOwed_ || pageOwed_)) return;
  std::string out;
  if (wholeOwed_) {
    // Cleared in black (the cube's, which no colour theme changes), so that the bars beside a
    // picture of pixels are black as in the window; images the terminal keeps go too, so that
    // a screen too small does not show the last one.
    out += encoder_->farewell();
    out += picture_ == CommandLine::Picture::kCells ? "\x1b[0m\x1b[2J" : "\x1b[0;48;5;16m\x1b[2J";
    encoder_->invalidate();
    if (!fits_) {
      // One line, in the middle, asking for more room; the game goes on meanwhile.
      const std::string_view ask = std::string_view(kTooSmall).substr(
          0, static_cast<std::size_t>(std::max(screen_.columns, 0)));
      out += "\x1b[";
      appendDecimal(out, screen_.rows / 2 + 1);
      out += ';';
      appendDecimal(out, (screen_.columns - static_cast<int>(ask.size())) / 2 + 1);
      out += 'H';
      out += ask;
    }
  }
  if (fits_) encoder_->draw(page_.data(), out);
  wholeOwed_ = pageOwed_ = false;
  if (out.empty()) return;
  sending_ = std::move(out);
  sent_ = 0;
  nextPicture_ = t + kPictureNanoseconds;
  flush();
}

void TerminalPlatform::flush() {
  if (sending_.empty() || gone_) return;
  const ssize_t n = write(out_, sending_.data() + sent_, sending_.size() - sent_);
  if (n < 0 && errno != EAGAIN && errno != EINTR) {
    gone_ = true;
  } else if (n > 0) {
    sent_ += static_cast<std::size_t>(n);
  }
  if (gone_ || sent_ == sending_.size()) {
    sending_.clear();
    sent_ = 0;
  }
  terminalSignals::midPicture(!sending_.empty());
}

std::int64_t TerminalPlatform::now() {
  return monotonicNanoseconds();
}

std::int64_t TerminalPlatform::timeOfDay() {
  return localTimeOfDay();
}

void TerminalPlatform::waitUntil(std::int64_t deadline, Wake wake) {
  const bool byKey = wake == Wake::kAtDeadlineOrKeyPress;
  for (;;) {
    service(true);
    if (byKey && keys_.ready()) return;
    const std::int64_t t = now();
    if (t >= deadline) return;
    std::int64_t until = std::min(deadline, decoder_.nextDeadline());
    if (taken_ && sending_.empty() && (pageOwed_ || wholeOwed_)) {
      until = std::min(until, nextPicture_);
    }
    const std::int64_t left = std::clamp<std::int64_t>(until - t, 0, kLongestSleep);
    pollfd fds[2];
    nfds_t count = 0;
    if (taken_) fds[count++] = {in_, POLLIN, 0};
    if (!sending_.empty()) fds[count++] = {out_, POLLOUT, 0};
    const timespec wait{0, static_cast<long>(left)};
    ppoll(fds, count, &wait, nullptr);
  }
}

}  // namespace skyvolta
