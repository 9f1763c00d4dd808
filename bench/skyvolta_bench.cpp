// Benchmarks of the frame loop and its services against the memory traffic a frame cannot avoid:
// clearing one page and copying it to the other. Each figure is run next to its floor in the
// same process, and a table of figure / floor ratios closes the report.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "frontends/common/pixels.h"
#include "frontends/sdl/scaler.h"
#include "game/game.h"
#include "services/services.h"
#include "tests/support/scripted_games.h"

namespace skyvolta {
namespace {

constexpr std::size_t kPageBytes = kPageSize;
constexpr std::size_t kRgbBytes = kPageBytes * sizeof(std::uint32_t);

// --- Floors -----------------------------------------------------------------------------------

void FloorClearAndCopyPage(benchmark::State& state) {
  alignas(64) static std::uint8_t drawing[kPageBytes];
  alignas(64) static std::uint8_t shown[kPageBytes];
  for (auto _ : state) {
    std::memcpy(shown, drawing, kPageBytes);
    benchmark::ClobberMemory();
    std::memset(drawing, 0, kPageBytes);
    benchmark::DoNotOptimize(drawing);
    benchmark::DoNotOptimize(shown);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * static_cast<std::int64_t>(kPageBytes));
}
BENCHMARK(FloorClearAndCopyPage);

void FloorCopyRgbPage(benchmark::State& state) {
  std::vector<std::uint32_t> from(kPageSize, 0xFF55AA00u), to(kPageSize);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kRgbBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kRgbBytes));
}
BENCHMARK(FloorCopyRgbPage);

// The window the window benchmark opens: 960 x 720, the picture filling it.
constexpr Size kWindow = {960, 720};
constexpr std::size_t kWindowPixels = static_cast<std::size_t>(kWindow.width) * kWindow.height;

void FloorCopyWindow(benchmark::State& state) {
  std::vector<std::uint32_t> from(kWindowPixels, 0xFF55AA00u), to(kWindowPixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kWindowPixels * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(kWindowPixels * sizeof(std::uint32_t)));
}
BENCHMARK(FloorCopyWindow);

// --- Figures ----------------------------------------------------------------------------------

// Frame after frame of play without a key, held away from its end: the lives, the score and the
// frames left go back to their start values before each frame.
void Frame(benchmark::State& state) {
  HeadlessPlatform platform(testing::kScriptClock);
  runProgram(platform, [&] {
    startUp();
    for (auto _ : state) {
      game.timeLeft = kFramesPerGame;
      game.lives = kLivesPerGame;
      game.scoreUnits = 0;
      playFrame();
    }
  });
  if (gameEnding != Ending::kNone) state.SkipWithError("the game ended while it was measured");
}
BENCHMARK(Frame);

// The two status lines of the first frame, item by item as the frame loop writes them.
void StatusLines(benchmark::State& state) {
  HeadlessPlatform platform;
  runProgram(platform, [&] {
    setScreen();
    setTextColour(7);
    for (auto _ : state) {
      locate(1, 1);
      printText("Score");
      printNumber(0);
      printText("                     ");
      printNumber(3);
      printText("Lives");
      endLine();
      locate(23, 1);
      printText("Shots");
      printNumber(0);
      printText("    Time");
      printNumber(4999);
      printText("        ");
      printNumber(0);
      printText("Hits");
      endLine();
      benchmark::ClobberMemory();
    }
  });
}
BENCHMARK(StatusLines);

// A whole scripted game, from the title to the end of the win screen.
void WholeGame(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto platform = std::make_unique<HeadlessPlatform>(testing::kScriptClock);
    testing::scheduleWinningGame(*platform);
    state.ResumeTiming();
    runProgram(*platform, runGame);
    if (gameEnding != Ending::kWin || frameNumber != kFramesPerGame) {
      state.SkipWithError("the scripted game did not play its 5000 frames to a win");
      break;
    }
  }
}
BENCHMARK(WholeGame)->Unit(benchmark::kMillisecond);

// A page with every colour in runs of different lengths, as a picture of the game has them.
void convertPage(benchmark::State& state, void (*convert)(const std::uint8_t*, std::uint32_t*)) {
  std::vector<std::uint8_t> page(kPageSize);
  for (int i = 0; i < kPageSize; ++i) page[static_cast<std::size_t>(i)] = (i / 3 + i / 320) % 16;
  std::vector<std::uint32_t> out(kPageSize);
  for (auto _ : state) {
    convert(page.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kRgbBytes));
}

void PageToRgb32(benchmark::State& state) {
  convertPage(state, pageToRgb32);
}
BENCHMARK(PageToRgb32);

// The whole page scaled into the window's pixels, as a window without a graphics card draws a
// page that changed everywhere.
void ScalePicture(benchmark::State& state) {
  std::vector<std::uint8_t> page(kPageSize);
  for (int i = 0; i < kPageSize; ++i) page[static_cast<std::size_t>(i)] = (i / 3 + i / 320) % 16;
  std::vector<std::uint32_t> rgb(kPageSize), out(kWindowPixels);
  pageToRgb32(page.data(), rgb.data());
  PictureScaler scaler({kScreenWidth, kScreenHeight});
  const Rect picture = pictureRect(kWindow);
  scaler.setShape(kWindow, picture, prescale(picture, 1 << 30));
  for (auto _ : state) {
    scaler.draw(rgb.data(), {0, 0, kScreenWidth, kScreenHeight}, out.data(), kWindow.width);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(kWindowPixels * sizeof(std::uint32_t)));
}
BENCHMARK(ScalePicture);

// Each way of converting this machine can run, to see what the choice of pageToRgb32() gains.
void registerEachConverter() {
  for (const PageConverter& converter : pageConverters()) {
    benchmark::RegisterBenchmark((std::string("PageToRgb32_") + converter.name).c_str(),
                                 convertPage, converter.convert);
  }
}

// --- The ratio table --------------------------------------------------------------------------

struct Ratio {
  const char* figure;
  const char* floor;
  double floorTimes;  // the figure is set against this many runs of the floor
  double goal;        // 0: reported only
  const char* what;
};

constexpr Ratio kRatios[] = {
    {"Frame", "FloorClearAndCopyPage", 1, 3, "one frame of play"},
    {"StatusLines", "FloorClearAndCopyPage", 1, 0, "both status lines"},
    {"WholeGame", "FloorClearAndCopyPage", 5000, 3, "a whole 5000-frame game"},
    {"PageToRgb32", "FloorCopyRgbPage", 1, 2, "a page to 32-bit pixels"},
    {"ScalePicture", "FloorCopyWindow", 1, 0, "a page scaled into a 960 x 720 window"},
};

// The console report as usual, keeping each benchmark's time per iteration in nanoseconds: the
// median of the repetitions when there are several, else the one run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string& name = run.run_name.function_name;
      if (!median && medians_.count(name)) continue;
      const double ns =
          run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
      (median ? medians_ : singles_)[name] = ns;
    }
  }

  const double* nanoseconds(const std::string& name) const {
    if (auto it = medians_.find(name); it != medians_.end()) return &it->second;
    if (auto it = singles_.find(name); it != singles_.end()) return &it->second;
    return nullptr;
  }

 private:
  std::map<std::string, double> medians_;
  std::map<std::string, double> singles_;
};

std::string duration(double ns) {
  char text[32];
  if (ns >= 1e7) {
    std::snprintf(text, sizeof text, "%.2f ms", ns / 1e6);
  } else {
    std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
  }
  return text;
}

void printRatios(const RatioReporter& reporter) {
  std::printf("\n| figure | time | floor | floor time | figure / floor | goal |\n");
  std::printf("|---|---:|---|---:|---:|---|\n");
  for (const Ratio& r : kRatios) {
    const double* figure = reporter.nanoseconds(r.figure);
    const double* floor = reporter.nanoseconds(r.floor);
    if (!figure || !floor) continue;  // filtered out or failed
    const double floorNs = *floor * r.floorTimes;
    const double ratio = *figure / floorNs;
    char floorName[64];
    if (r.floorTimes == 1) {
      std::snprintf(floorName, sizeof floorName, "%s", r.floor);
    } else {
      std::snprintf(floorName, sizeof floorName, "%.0f x %s", r.floorTimes, r.floor);
    }
    char goal[32] = "-";
    if (r.goal > 0) {
      std::snprintf(goal, sizeof goal, "<= %.0f %s", r.goal, ratio <= r.goal ? "met" : "MISSED");
    }
    std::printf("| %s (%s) | %s | %s | %s | %.2f | %s |\n", r.what, r.figure,
                duration(*figure).c_str(), floorName, duration(floorNs).c_str(), ratio, goal);
  }
}

}  // namespace
}  // namespace skyvolta

int main(int argc, char** argv) {
  skyvolta::registerEachConverter();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  skyvolta::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  skyvolta::printRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
