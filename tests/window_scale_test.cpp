/*
 * Checks how a page of palette indices is enlarged into a 32-bit output buffer, black bars
 * included, against sums worked out again here in floating point. drawWhole runs the full
 * sequence: indices to colours, setShape, drawBars, then draw. One test holds the pixels of such a
 * drawing against sampleAt, a second model of the linear filter; another redraws only a changed
 * box and expects the same buffer a fresh whole drawing gives. The two remaining tests pin
 * smoothTaps and changedBox to small worked cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "frontends/common/pixels.h"
#include "frontends/sdl/scaler.h"
#include "platform/palette.h"
#include "platform/platform.h"

namespace skyvolta {
namespace {

TEST(WindowScaleTest, TapsFollowTheEnlargedPageThroughALinearFilter) {
  struct Case {
    int source, step, target;
    // One tap per output pixel: a source pixel, then the weight of the next source pixel in
    // 256ths.
    std::vector<Tap> want;
  };
  // In the 6 -> 5 case, output pixel 1 has its centre at 1.5 * 6 / 5 - 0.5 = 1.3 in the enlarged
  // row. Enlarged pixels 1 and 2 belong to source pixels 0 and 1, so the tap is pixel 0 with 0.3 *
  // 256, rounded to 77. Output pixel 2 falls at 2.5, between two copies of source pixel 1, so
  // nothing mixes and the weight is 0.
  const Case cases[] = {
      {4, 1, 4, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},                  // one to one
      {2, 3, 6, {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 0}}},  // a whole step exactly
      {2, 2, 3, {{0, 0}, {0, 128}, {1, 0}}},                        // 4 -> 3: one mixed
      {2, 1, 4, {{0, 0}, {0, 64}, {0, 192}, {1, 0}}},               // upwards: ends clamp
      {3, 2, 5, {{0, 0}, {0, 77}, {1, 0}, {1, 179}, {2, 0}}},       // 6 -> 5: 1.3, 3.7
      {1, 4, 3, {{0, 0}, {0, 0}, {0, 0}}},                          // a single pixel
      {4, 1, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(smoothTaps(c.source, c.step, c.target), c.want)
        << c.source << " x" << c.step << " -> " << c.target;
  }
}

std::uint32_t opaque(int colour) {
  return 0xFF000000u | kPalette[static_cast<std::size_t>(colour & 15)];
}

// Every page pixel unlike its eight neighbours, so a sample off by one anywhere shows.
std::vector<std::uint8_t> patternPage(int seed) {
  std::vector<std::uint8_t> page(kPageSize);
  for (int y = 0; y < kScreenHeight; ++y) {
    // A neighbour's index differs by 1, 2, 3 or 4 either way, which never wraps to 0 in 16
    // colours.
    for (int x = 0; x < kScreenWidth; ++x) page[y * kScreenWidth + x] = (x + 3 * y + seed) & 15;
  }
  return page;
}

struct Drawn {
  Rect picture;
  std::vector<std::uint32_t> pixels;
};

// Draws a page into a new buffer with a new scaler, so nothing of an earlier drawing can carry
// over.
Drawn drawWhole(const std::vector<std::uint8_t>& page, Size output) {
  std::vector<std::uint32_t> rgb(kPageSize);
  pageToRgb32(page.data(), rgb.data());
  PictureScaler scaler({kScreenWidth, kScreenHeight});
  const Rect r = pictureRect(output);
  scaler.setShape(output, r, prescale(r, 1 << 30));
  // The filler's top byte is not 0xFF, so a pixel that neither drawBars nor draw writes fails the
  // bar check or the colour checks below.
  Drawn d{r, std::vector<std::uint32_t>(static_cast<std::size_t>(output.width) * output.height,
                                        0x12345678u)};
  scaler.drawBars(d.pixels.data(), output.width);
  scaler.draw(rgb.data(), {0, 0, 1, 1}, d.pixels.data(), output.width);  // the first draw is whole
  return d;
}

// Whether each channel of `got` lies between those of the colours around it.
bool between(std::uint32_t got, const std::vector<std::uint32_t>& around) {
  for (int shift = 0; shift <= 16; shift += 8) {
    int low = 255, high = 0;
    for (std::uint32_t c : around) {
      low = std::min<int>(low, (c >> shift) & 0xFF);
      high = std::max<int>(high, (c >> shift) & 0xFF);
    }
    const int v = (got >> shift) & 0xFF;
    if (v < low || v > high) return false;
  }
  // Alpha is never mixed: it must be fully opaque whatever the neighbours are.
  return (got >> 24) == 0xFF;
}

// A linear filter over the page enlarged `step` times, as a graphics card samples it: the
// position under each output pixel's centre and the fraction of the way to the next pixel.
struct Sample {
  int first, second;
  double toSecond;
};
Sample sampleAt(int x, int source, int step, int target) {
  const int enlarged = source * step;
  // Pixel centres sit at halves, hence the + 0.5 and - 0.5. The clamp makes samples beyond the
  // first or last centre repeat the end pixel.
  const double u = std::clamp((x + 0.5) * enlarged / target - 0.5, 0.0, enlarged - 1.0);
  const int i = std::min(static_cast<int>(u), enlarged - 1);
  // Dividing by the step turns enlarged pixels back into page pixels. Inside one page pixel both
  // come out the same, and the fraction then has no effect.
  return {i / step, std::min(i + 1, enlarged - 1) / step, u - i};
}

TEST(WindowScaleTest, PicturesAreCrispEvenAndBarredInBlack) {
  const Size outputs[] = {{960, 720}, {1100, 600},  {700, 900},   {1013, 777},
                          {320, 240}, {1920, 1080}, {2880, 2160}, {200, 150}};
  const std::vector<std::uint8_t> page = patternPage(0);
  for (const Size output : outputs) {
    SCOPED_TRACE(::testing::Message() << output.width << " x " << output.height);
    const Drawn d = drawWhole(page, output);
    const Rect r = d.picture;
    const auto at = [&](int x, int y) {
      return d.pixels[static_cast<std::size_t>(y) * output.width + x];
    };
    // Must be the same step drawWhole gave the scaler, or sampleAt would model a different filter.
    const Size step = prescale(r, 1 << 30);
    int wrongBars = 0, wrongPure = 0, wrongMix = 0, worst = 0;
    // Output pixels showing one page row alone, for each page row, counted down the output
    // column nearest the middle of a page column (so that column itself mixes nothing).
    std::vector<int> rowRun(kScreenHeight, 0);
    const int column = r.x + static_cast<int>(160.5 * r.width / kScreenWidth);
    for (int y = 0; y < output.height; ++y) {
      for (int x = 0; x < output.width; ++x) {
        if (x < r.x || x >= r.x + r.width || y < r.y || y >= r.y + r.height) {
          wrongBars += at(x, y) != 0xFF000000u;
          continue;
        }
        // The output pixel's centre in page pixels, and how far one output pixel reaches there.
        const double px = (x - r.x + 0.5) * kScreenWidth / r.width;
        const double py = (y - r.y + 0.5) * kScreenHeight / r.height;
        const double reachX = static_cast<double>(kScreenWidth) / r.width;
        const double reachY = static_cast<double>(kScreenHeight) / r.height;
        const int sx = std::min(kScreenWidth - 1, static_cast<int>(px));
        const int sy = std::min(kScreenHeight - 1, static_cast<int>(py));
        const std::uint32_t own = opaque(page[sy * kScreenWidth + sx]);
        // Mixing is allowed only within one output pixel of an edge between two page pixels; the
        // page's outer borders have no second pixel to mix with. At 960 wide the reach is 1/3:
        // output pixel 2 lies at 0.83, 0.17 from edge 1, and may mix, while pixel 1 lies at 0.5
        // and may not.
        const bool nearEdgeX = std::fabs(px - std::round(px)) < reachX && std::round(px) > 0 &&
                               std::round(px) < kScreenWidth;
        const bool nearEdgeY = std::fabs(py - std::round(py)) < reachY && std::round(py) > 0 &&
                               std::round(py) < kScreenHeight;
        const std::uint32_t got = at(x, y);
        const Sample across = sampleAt(x - r.x, kScreenWidth, step.width, r.width);
        const Sample down = sampleAt(y - r.y, kScreenHeight, step.height, r.height);
        for (int shift = 0; shift <= 16; shift += 8) {
          const auto channel = [&](int px, int py) {
            return static_cast<double>((opaque(page[py * kScreenWidth + px]) >> shift) & 0xFF);
          };
          const auto row = [&](int py) {
            return channel(across.first, py) * (1 - across.toSecond) +
                   channel(across.second, py) * across.toSecond;
          };
          // Filters across in both page rows first, then between the two results, as bilinear
          // sampling does.
          const double want =
              row(down.first) * (1 - down.toSecond) + row(down.second) * down.toSecond;
          // Rounded up, so a difference of 0.2 already counts as 1; the limit of 2 below leaves
          // room for 8-bit weights and rounding.
          worst = std::max(worst,
                           static_cast<int>(std::ceil(std::fabs(((got >> shift) & 0xFF) - want))));
        }
        if (got == own) {
          if (x == column) ++rowRun[static_cast<std::size_t>(sy)];
          continue;
        }
        if (!nearEdgeX && !nearEdgeY) {
          ++wrongPure;
          continue;
        }
        std::vector<std::uint32_t> around;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = std::clamp(sx + dx, 0, kScreenWidth - 1);
            const int ny = std::clamp(sy + dy, 0, kScreenHeight - 1);
            around.push_back(opaque(page[ny * kScreenWidth + nx]));
          }
        }
        wrongMix += !between(got, around);
      }
    }
    EXPECT_LE(worst, 2) << "a channel unlike the card's linear filter";
    EXPECT_EQ(wrongBars, 0);
    EXPECT_EQ(wrongPure, 0) << "a mixed colour away from any edge between page pixels";
    EXPECT_EQ(wrongMix, 0) << "a colour that is no mix of its neighbours";
    const auto [fewest, most] = std::minmax_element(rowRun.begin(), rowRun.end());
    EXPECT_LE(*most - *fewest, 1) << "uneven rows";
    // With two output rows or more to a page row, at most one of them mixes.
    if (r.height >= 2 * kScreenHeight) {
      EXPECT_GE(*fewest, 1) << "a page row lost";
    }
  }
}

TEST(WindowScaleTest, RedrawingWhatChangedMatchesDrawingItAll) {
  struct Case {
    Size output;
    std::vector<std::pair<int, int>> dots;  // page pixels that change
  };
  const Case cases[] = {
      {{960, 720}, {{0, 0}}},
      {{960, 720}, {{319, 199}}},
      {{1013, 777}, {{100, 50}, {101, 50}}},
      {{1100, 600}, {{5, 190}, {300, 7}}},  // far apart: one box spans both
      {{700, 900}, {{160, 100}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.output.width << " x " << c.output.height);
    const std::vector<std::uint8_t> before = patternPage(0);
    std::vector<std::uint8_t> after = before;
    // Flipping bit 3 always gives another index within 0 to 15.
    for (const auto& [x, y] : c.dots) after[y * kScreenWidth + x] ^= 8;

    std::vector<std::uint32_t> rgb(kPageSize);
    pageToRgb32(before.data(), rgb.data());
    PictureScaler scaler({kScreenWidth, kScreenHeight});
    const Rect r = pictureRect(c.output);
    scaler.setShape(c.output, r, prescale(r, 1 << 30));
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.output.width) * c.output.height);
    scaler.drawBars(pixels.data(), c.output.width);
    scaler.draw(rgb.data(), {0, 0, kScreenWidth, kScreenHeight}, pixels.data(), c.output.width);
    const std::vector<std::uint32_t> old = pixels;

    pageToRgb32(after.data(), rgb.data());
    // The box is in page pixels and is found on the indices, not the colours. For the dots (5,
    // 190) and (300, 7) it is {5, 7, 296, 184}.
    const Rect box = changedBox(before.data(), after.data(), {kScreenWidth, kScreenHeight});
    // The buffer still holds the old drawing, and draw returns the part it wrote in output pixels,
    // counted from the output's corner rather than the picture's.
    const Rect touched = scaler.draw(rgb.data(), box, pixels.data(), c.output.width);
    const Drawn fresh = drawWhole(after, c.output);
    EXPECT_TRUE(pixels == fresh.pixels) << "the redrawn part differs from a whole drawing";
    int outside = 0, changed = 0;
    for (int y = 0; y < c.output.height; ++y) {
      for (int x = 0; x < c.output.width; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * c.output.width + x;
        // Compares the old drawing with the fresh one, so the pixels that had to change are known
        // independently of the partial redraw.
        if (old[i] == fresh.pixels[i]) continue;
        ++changed;
        outside += x < touched.x || x >= touched.x + touched.width || y < touched.y ||
                   y >= touched.y + touched.height;
      }
    }
    // Guards against a case that changes no output pixel, which would pass the other checks
    // without testing anything.
    EXPECT_GT(changed, 0);
    EXPECT_EQ(outside, 0) << "changed pixels outside the part said to be drawn";
    // Drawing nothing new touches nothing.
    EXPECT_EQ(scaler.draw(rgb.data(), {}, pixels.data(), c.output.width), Rect{});
  }
}

TEST(WindowScaleTest, ChangedBoxHoldsEveryDifferenceAndNoMore) {
  struct Case {
    std::vector<std::pair<int, int>> dots;
    // Left, top, width and height, both ends included: dots at x 10 and 300 give a width of 300 -
    // 10 + 1 = 291. Equal pages give an empty Rect.
    Rect want;
  };
  const Case cases[] = {
      {{}, {}},
      {{{0, 0}}, {0, 0, 1, 1}},
      {{{319, 199}}, {319, 199, 1, 1}},
      {{{10, 20}, {300, 5}}, {10, 5, 291, 16}},
      {{{50, 100}, {40, 100}, {60, 101}}, {40, 100, 21, 2}},
  };
  const std::vector<std::uint8_t> before = patternPage(0);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> after = before;
    for (const auto& [x, y] : c.dots) after[y * kScreenWidth + x] ^= 1;
    EXPECT_EQ(changedBox(before.data(), after.data(), {kScreenWidth, kScreenHeight}), c.want)
        << c.dots.size() << " dots";
  }
}

}  // namespace
}  // namespace skyvolta
