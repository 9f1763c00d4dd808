// Benchmarks of the terminal's pictures: the time to encode one picture of a busy page on one
// core, for each way (cells at 160 x 50 and 320 x 100, sixel and kitty at 960 x 720 pixels), and
// the bytes each sends per picture over a whole played game at 30 pictures a second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frontends/terminal/cell_picture.h"
#include "frontends/terminal/kitty_picture.h"
#include "frontends/terminal/sixel_picture.h"
#include "game/game.h"
#include "services/font.h"
#include "tests/support/scripted_games.h"

namespace skyvolta {
namespace {

using Page = HeadlessPlatform::Page;

// Every page a whole scripted game shows, to the end of its win screen.
const std::vector<Page>& gamePages() {
  static const std::vector<Page> pages = [] {
    std::vector<Page> shown;
    HeadlessPlatform platform(testing::kScriptClock);
    testing::scheduleWinningGame(platform);
    platform.onPresent([&](const Page& page) { shown.push_back(page); });
    runProgram(platform, runGame);
    return shown;
  }();
  return pages;
}

// The busiest page of the game: the most pixels lit (a shot across the screen, an explosion).
const Page& busyPage() {
  static const Page page =
      *std::max_element(gamePages().begin(), gamePages().end(), [](const Page& a, const Page& b) {
        return std::count_if(a.begin(), a.end(), [](std::uint8_t c) { return c != 0; }) <
               std::count_if(
                   b.begin(), b.end(), [](std::uint8_t c) { return c != 0; });
      });
  return page;
}

struct Way {
  const char* name;
  TerminalScreen screen;
  std::function<std::unique_ptr<TerminalPicture>()> make;
};

const Way kWays[] = {
    {"Cells160x50",
     {160, 50, 0, 0},
     [] { return std::make_unique<CellPicture>(CellColours::kTrue, &kFont8x8); }},
    {"Cells320x100",
     {320, 100, 0, 0},
     [] { return std::make_unique<CellPicture>(CellColours::kTrue, &kFont8x8); }},
    // 10 x 20 pixel cells: 960 x 720 pixels on 96 x 36 cells (sixel leaves a row free).
    {"Sixel960x720", {96, 37, 10, 20}, [] { return std::make_unique<SixelPicture>(); }},
    {"Kitty960x720", {96, 36, 10, 20}, [] { return std::make_unique<KittyPicture>(); }},
};

// One whole picture of the busy page, drawn from nothing each time: the most a picture costs.
void EncodePicture(benchmark::State& state, const Way* way) {
  const std::unique_ptr<TerminalPicture> picture = way->make();
  picture->setScreen(way->screen);
  const Page& page = busyPage();  // played before the clock starts
  std::string out;
  std::size_t bytes = 0;
  for (auto _ : state) {
    picture->invalidate();
    out.clear();
    picture->draw(page.data(), out);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

// The bytes of each picture over the whole game, a picture every second page as 60 frames a
// second and 30 pictures a second make it, each from the one before.
void BytesPerPicture(benchmark::State& state, const Way* way) {
  std::vector<std::size_t> sizes;
  for (auto _ : state) {
    const std::unique_ptr<TerminalPicture> picture = way->make();
    picture->setScreen(way->screen);
    sizes.clear();
    std::string out;
    const std::vector<Page>& pages = gamePages();
    for (std::size_t i = 0; i < pages.size(); i += 2) {
      out.clear();
      picture->draw(pages[i].data(), out);
      sizes.push_back(out.size());
    }
  }
  std::sort(sizes.begin(), sizes.end());
  state.counters["pictures"] = static_cast<double>(sizes.size());
  state.counters["median_bytes"] = static_cast<double>(sizes[sizes.size() / 2]);
  state.counters["max_bytes"] = static_cast<double>(sizes.back());
  double total = 0;
  for (const std::size_t s : sizes) total += static_cast<double>(s);
  state.counters["bytes_per_second"] = total / static_cast<double>(sizes.size()) * 30;
}

void registerAll() {
  for (const Way& way : kWays) {
    benchmark::RegisterBenchmark((std::string("Encode") + way.name).c_str(), EncodePicture, &way)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((std::string("Bytes") + way.name).c_str(), BytesPerPicture, &way)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
}

}  // namespace
}  // namespace skyvolta

int main(int argc, char** argv) {
  skyvolta::registerAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
