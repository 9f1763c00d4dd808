// The shown pages as an animated GIF: frames as long as the pages stood, none shorter than 20 ms,
// each one only the rectangle that changed, read back with giflib and put together as a viewer
// does.

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "frontends/headless/gif_movie.h"
#include "frontends/headless/headless_platform.h"
#include "game/game.h"
#include "platform/palette.h"
#include "tests/support/process.h"

namespace skyvolta {
namespace {

using Page = HeadlessPlatform::Page;
using testing::ScratchFolder;

constexpr std::int64_t kMs = 1'000'000;

struct Frame {
  Page picture;   // the whole screen once this frame is drawn
  int delay = 0;  // hundredths of a second
  int width = 0;  // of the rectangle it stores
  int height = 0;
};

struct Movie {
  std::string error;
  std::vector<std::uint32_t> palette;  // 0xRRGGBB
  std::vector<Frame> frames;
  int totalDelay = 0;
};

Movie readMovie(const std::string& path) {
  Movie movie;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) {
    movie.error = GifErrorString(error);
    return movie;
  }
  if (DGifSlurp(gif) == GIF_ERROR) {
    movie.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &error);
    return movie;
  }
  if (gif->SWidth != kScreenWidth || gif->SHeight != kScreenHeight || gif->SColorMap == nullptr) {
    movie.error = "not a 320 x 200 picture with one palette";
  } else {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType c = gif->SColorMap->Colors[i];
      movie.palette.push_back(static_cast<std::uint32_t>(c.Red << 16 | c.Green << 8 | c.Blue));
    }
  }
  Page canvas{};
  for (int i = 0; i < gif->ImageCount && movie.error.empty(); ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    GraphicsControlBlock control{};
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_ERROR ||
        control.DisposalMode != DISPOSE_DO_NOT || d.Left + d.Width > kScreenWidth ||
        d.Top + d.Height > kScreenHeight || d.ColorMap != nullptr) {
      movie.error = "frame " + std::to_string(i) + " is not drawn over the one before";
      break;
    }
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        canvas[static_cast<std::size_t>((d.Top + y) * kScreenWidth + d.Left + x)] =
            image.RasterBits[y * d.Width + x];
      }
    }
    movie.frames.push_back({canvas, control.DelayTime, d.Width, d.Height});
    movie.totalDelay += control.DelayTime;
  }
  DGifCloseFile(gif, &error);
  return movie;
}

Page filled(std::uint8_t colour) {
  Page page;
  page.fill(colour);
  return page;
}

Page withPixel(Page page, int x, int y, std::uint8_t colour) {
  page[static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
  return page;
}

TEST(Gif, PagesAreHeldForTheirTimeAndShortOnesMergeIntoTheNext) {
  const Page black = filled(0), blue = filled(1);
  const Page dot = withPixel(black, 300, 150, 14), dots = withPixel(dot, 10, 20, 4);
  struct Shown {
    Page page;
    std::int64_t at;
  };
  struct Case {
    const char* name;
    std::vector<Shown> shown;
    std::int64_t end;
    std::vector<Page> wantPictures;
    std::vector<int> wantDelays;
  };
  const Case cases[] = {
      {"each page its time", {{black, 0}, {dot, 500 * kMs}}, 800 * kMs, {black, dot}, {50, 30}},
      {"a page shown for 10 ms is merged into the next",
       {{black, 0}, {blue, 10 * kMs}, {dot, 40 * kMs}},
       100 * kMs,
       {blue, dot},
       {4, 6}},
      {"a page like the one before only lengthens it",
       {{black, 0}, {black, 30 * kMs}, {dot, 50 * kMs}, {dot, 70 * kMs}},
       120 * kMs,
       {black, dot},
       {5, 7}},
      {"a short page between two alike leaves the picture as it was",
       {{black, 0}, {dot, 30 * kMs}, {black, 40 * kMs}},
       100 * kMs,
       {black, black},
       {3, 7}},
      {"the last page stands at least 20 ms",
       {{dot, 0}, {dots, 50 * kMs}},
       55 * kMs,
       {dot, dots},
       {5, 2}},
      {"a page at the end's very moment is still seen",
       {{black, 0}, {dot, 30 * kMs}},
       30 * kMs,
       {black, dot},
       {3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    const std::string path = folder.file("movie.gif");
    GifMovie movie;
    ASSERT_EQ(movie.open(path), "");
    for (const Shown& s : c.shown) movie.add(s.page.data(), s.at + 7'000 * kMs);
    ASSERT_EQ(movie.finish(c.end + 7'000 * kMs), "");
    const Movie read = readMovie(path);
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.frames.size(), c.wantPictures.size());
    for (std::size_t i = 0; i < read.frames.size(); ++i) {
      EXPECT_TRUE(read.frames[i].picture == c.wantPictures[i]) << "frame " << i;
      EXPECT_EQ(read.frames[i].delay, c.wantDelays[i]) << "frame " << i;
    }
  }
}

TEST(Gif, SixtyPagesASecondTakeTheirSecondInFramesOfTwoPages) {
  ScratchFolder folder;
  const std::string path = folder.file("movie.gif");
  GifMovie movie;
  ASSERT_EQ(movie.open(path), "");
  Page page = filled(0);
  for (int i = 0; i < 60; ++i) {
    page = withPixel(page, i, 100 + i, static_cast<std::uint8_t>(1 + i % 15));
    movie.add(page.data(), i * kFrameNanoseconds);
  }
  ASSERT_EQ(movie.finish(60 * kFrameNanoseconds), "");
  const Movie read = readMovie(path);
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.frames.size(), 30u);
  EXPECT_EQ(read.totalDelay, 100);
  EXPECT_TRUE(read.frames.back().picture == page);
  // After the first, each frame stores the two pixels that changed and the box between them.
  EXPECT_EQ(read.frames[0].width * read.frames[0].height, kPageSize);
  EXPECT_EQ(read.frames[5].width, 2);
  EXPECT_EQ(read.frames[5].height, 2);
}

#ifdef SKYVOLTA_REPLAY
// Pages the headless machine shows for a script, and the moment the program ended.
struct Shown {
  std::vector<Page> pages;
  std::int64_t end = 0;
};

Shown showAtClock(double clock) {
  Shown shown;
  HeadlessPlatform platform(clock);
  platform.onPresent([&](const Page& page) { shown.pages.push_back(page); });
  runProgram(platform, runGame);
  shown.end = platform.now();
  return shown;
}

TEST(Gif, AWholeGameFromTheReplayTool) {
  ScratchFolder folder;
  const std::string path = folder.file("loss.gif");
  // No key: the title stands its 12 seconds, then the game is lost in frame 1162.
  const testing::ProcessResult result =
      testing::runProcess(SKYVOLTA_REPLAY, {"--clock", "9", "--gif", path});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const Movie movie = readMovie(path);
  ASSERT_EQ(movie.error, "");
  const Shown shown = showAtClock(9);
  ASSERT_EQ(shown.pages.size(), 1u + 1161 + 200);

  // The 16 colours, exactly.
  ASSERT_GE(movie.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(movie.palette[static_cast<std::size_t>(i)], kPalette[i]);
  // The title, then pairs of frames of play (each page stands 16.7 ms, the first of a pair too
  // short to be seen), then the loss screen, whose 200 passes show one page.
  ASSERT_EQ(movie.frames.size(), 1u + 580 + 1);
  EXPECT_TRUE(movie.frames.front().picture == shown.pages.front()) << "the title, pixel for pixel";
  EXPECT_TRUE(movie.frames[1].picture == shown.pages[2]) << "frame 2 of play";
  EXPECT_TRUE(movie.frames[580].picture == shown.pages[1160]);
  EXPECT_TRUE(movie.frames.back().picture == shown.pages.back()) << "the loss screen";
  for (const Frame& f : movie.frames) EXPECT_GE(f.delay, 2);
  EXPECT_NEAR(movie.frames.front().delay, 1199, 1) << "218 ticks of title and its own frame";
  // The delays add up to the game's time, within one frame.
  EXPECT_NEAR(movie.totalDelay * 10.0 * kMs, static_cast<double>(shown.end),
              static_cast<double>(kFrameNanoseconds));
}

TEST(Gif, AFileThatCannotBeWrittenIsRefusedBeforeTheGameAndAFailedWriteSaysWhy) {
  ScratchFolder folder;
  const std::string missing = folder.file("no-such-folder/game.gif");
  testing::ProcessResult result =
      testing::runProcess(SKYVOLTA_REPLAY, {"--gif", missing, "--trace"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "") << "the game did not start";
  EXPECT_EQ(result.err,
            "skyvolta-replay: " + missing + ": cannot write the GIF: No such file or directory\n");

  // A file size limit fails the writes part way, as a full disk would; the place stays empty.
  const std::string path = folder.file("game.gif");
  result = testing::runProcess(
      "/bin/bash", {"-c", "trap '' XFSZ; ulimit -f 8; exec \"$0\" --clock 9 --gif \"$1\"",
                    SKYVOLTA_REPLAY, path});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "skyvolta-replay: " + path + ": cannot write the GIF: File too large\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("")), {}), 0)
      << "nothing left behind";
}
#endif

}  // namespace
}  // namespace skyvolta
