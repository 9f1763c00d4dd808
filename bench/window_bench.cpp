// Measures the window front-end as the game uses it: 600 frames of copyPage() with a key poll each
// frame, while a second X connection sends the window a key every so often.
// Reports the frame interval (median, 99th percentile distance from 1/60 s), the CPU time the
// process uses per second of play, and the time from sending a key to the present of the frame
// that shows it. Run it on an X display (bench/window_bench.sh starts a virtual one).

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontends/sdl/sdl_platform.h"
#include "services/services.h"
#include "tests/support/forwarding_platform.h"

// Last: Xlib's macros (KeyPress among them) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#undef KeyPress

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kFrames = 600;

std::int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

double cpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Forwards to the window and notes when each page is presented.
class TimedPlatform final : public skyvolta::ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  void present(const std::uint8_t* page) override {
    const std::int64_t start = nowNs();
    ForwardingPlatform::present(page);
    presents.push_back(nowNs());
    drawing.push_back((presents.back() - start) / 1e6);
  }

  std::vector<std::int64_t> presents;
  std::vector<double> drawing;  // ms spent in each present
};

// Sends "a" to the window at irregular moments and keeps the time of the latest send.
class KeySender {
 public:
  explicit KeySender(Window window) : window_(window), thread_([this] { run(); }) {}
  ~KeySender() {
    stop_ = true;
    thread_.join();
  }
  std::int64_t lastSent() const { return lastSent_; }

 private:
  void run() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return;
    const KeyCode code = XKeysymToKeycode(display, XK_a);
    unsigned step = 1;
    while (!stop_) {
      // 150 to 260 ms apart, so sends fall at every phase of the frame.
      step = step * 1103515245u + 12345u;
      std::this_thread::sleep_for(std::chrono::milliseconds(150 + (step >> 16) % 111));
      if (stop_) break;
      XEvent event{};
      event.xkey.type = 2;  // a key press; Xlib's name for it is hidden above
      event.xkey.display = display;
      event.xkey.window = window_;
      event.xkey.root = DefaultRootWindow(display);
      event.xkey.time = CurrentTime;
      event.xkey.keycode = code;
      event.xkey.same_screen = True;
      lastSent_ = nowNs();
      XSendEvent(display, window_, True, KeyPressMask, &event);
      event.xkey.type = KeyRelease;
      XSendEvent(display, window_, True, KeyReleaseMask, &event);
      XFlush(display);
    }
    XCloseDisplay(display);
  }

  Window window_;
  std::atomic<bool> stop_{false};
  std::atomic<std::int64_t> lastSent_{0};
  std::thread thread_;
};

Window findWindow(Display* display, Window from, const char* name) {
  char* title = nullptr;
  if (XFetchName(display, from, &title) && title != nullptr) {
    const bool match = std::string(title) == name;
    XFree(title);
    if (match) return from;
  }
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, from, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; ++i) found = findWindow(display, children[i], name);
  if (children != nullptr) XFree(children);
  return found;
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::min<double>(v.size() - 1, std::ceil(p * v.size()) - 1))];
}

}  // namespace

int main() {
  std::string error;
  auto window = skyvolta::SdlPlatform::open({}, false, error);
  if (!window) {
    std::fprintf(stderr, "window_bench: cannot open a window: %s\n", error.c_str());
    return 1;
  }
  Display* display = XOpenDisplay(nullptr);
  const Window target = display ? findWindow(display, DefaultRootWindow(display), "Skyvolta") : 0;
  if (target == 0) {
    std::fprintf(stderr, "window_bench: cannot find the window on the X display\n");
    return 1;
  }

  TimedPlatform timed(*window);
  std::vector<double> latencies;
  double cpu = 0, wall = 0;
  skyvolta::runProgram(timed, [&] {
    skyvolta::setScreen();
    KeySender sender(target);
    const double cpuStart = cpuSeconds();
    const std::int64_t wallStart = nowNs();
    int column = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
      const skyvolta::KeyPress key = skyvolta::pollKey();
      const std::int64_t sent = sender.lastSent();
      // A busy frame like the game's: status text, a moving line, the shot on a key.
      skyvolta::clearPage();
      skyvolta::printText("Frame");
      skyvolta::printNumber(static_cast<float>(frame));
      skyvolta::drawLine(static_cast<float>(column), 20, static_cast<float>(column), 180, 9);
      column = (column + 1) % skyvolta::kScreenWidth;
      if (!key.empty()) skyvolta::drawLine(28, 100, 319, 100, 4);
      skyvolta::copyPage();
      if (!key.empty() && sent != 0) {
        // The page with the key was presented just before copyPage()'s wait.
        latencies.push_back((timed.presents.back() - sent) / 1e6);
      }
    }
    cpu = cpuSeconds() - cpuStart;
    wall = (nowNs() - wallStart) / 1e9;
  });
  XCloseDisplay(display);

  std::vector<double> intervals, distances;
  for (std::size_t i = 1; i < timed.presents.size(); ++i) {
    const double ms = (timed.presents[i] - timed.presents[i - 1]) / 1e6;
    intervals.push_back(ms);
    distances.push_back(std::fabs(ms - 1000.0 / 60.0));
  }
  std::printf("frames: %zu in %.2f s\n", timed.presents.size(), wall);
  std::printf("frame interval median: %.3f ms (goal 16.667 +- 1 %%)\n", percentile(intervals, 0.5));
  std::printf("frame interval p99 distance from 16.667 ms: %.3f ms (goal <= 2 ms)\n",
              percentile(distances, 0.99));
  std::printf("time in present: median %.2f ms, p99 %.2f ms\n", percentile(timed.drawing, 0.5),
              percentile(timed.drawing, 0.99));
  std::printf("CPU per second of play: %.1f %% of one core (goal <= 5 %%)\n", 100 * cpu / wall);
  if (latencies.empty()) {
    std::printf("key to present: no key arrived\n");
    return 1;
  }
  std::printf("key to present over %zu keys: median %.2f ms, max %.2f ms (goal <= 16.67 ms)\n",
              latencies.size(), percentile(latencies, 0.5), percentile(latencies, 1.0));
  return 0;
}
