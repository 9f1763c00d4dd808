/*
 * Checks the drawing, text, keyboard, timing and random number services that the game calls as
 * free functions. These share state, such as the drawing page, the cursor, the key queue and the
 * generator, so the tests call them inside a program that runOn() or runProgram() starts on a
 * platform. Results are read back from the drawing page, from the services' own queries, or from
 * what the headless machine recorded. That machine's clock is virtual, which is why many times are
 * compared exactly. Tables of cases mostly use a new platform for each row, so that one row leaves
 * nothing behind for the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/forwarding_platform.h"
#include "tests/support/pages.h"

namespace skyvolta {
namespace {

using testing::cellBlank;
using testing::cellShows;
using testing::pixel;
using testing::rowShows;
using testing::runOn;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Counts the pixels that are not colour 0. A pixel drawn in black is not counted, so the checks
// that use this draw in other colours or expect 0.
int countLit(const std::uint8_t* page) {
  int n = 0;
  for (int i = 0; i < kPageSize; ++i) n += page[i] != 0;
  return n;
}

TEST(Font, FullBlockAndSpaceAreWhatTheTextsNeed) {
  for (int y = 0; y < 8; ++y) {
    // A glyph is eight bytes, one for each row of eight pixels, so 0xFF is a row fully lit.
    EXPECT_EQ(kFont8x8[219][static_cast<std::size_t>(y)], 0xFF);
    EXPECT_EQ(kFont8x8[' '][static_cast<std::size_t>(y)], 0x00);
  }
  // Every printable ASCII character but the space has a glyph.
  for (int c = 33; c < 127; ++c) {
    int bits = 0;
    // The row bytes are just added up: the sum is 0 only if no pixel of the glyph is lit.
    for (auto row : kFont8x8[static_cast<std::size_t>(c)]) bits += row;
    EXPECT_GT(bits, 0) << "character " << c;
  }
}

TEST(Screen, DrawingStaysHiddenUntilCopied) {
  HeadlessPlatform platform;
  runOn(platform, [] {
    drawLine(0, 0, 319, 0, 4);
    setPixel(5, 5, 2);
    // Both drawing calls went to the hidden page, so the shown one is still black until
    // copyPage().
    EXPECT_EQ(countLit(shownPage()), 0);
    copyPage();
    EXPECT_EQ(pixel(shownPage(), 100, 0), 4);
    clearPage();
    EXPECT_EQ(pixel(shownPage(), 100, 0), 4) << "clearPage must leave the shown page alone";
    EXPECT_EQ(countLit(drawingPage()), 0);
    // Clearing also sends the text cursor back to the top left cell.
    EXPECT_EQ(cursorRow(), 1);
    EXPECT_EQ(cursorColumn(), 1);
  });
  EXPECT_EQ(platform.presents(), 1);
  EXPECT_EQ(platform.lastShown()[100], 4);
  EXPECT_TRUE(platform.displayRestored());
}

TEST(Screen, CopyPageHoldsSixtyFramesPerSecond) {
  HeadlessPlatform platform;
  runOn(platform, [&] {
    for (int i = 0; i < 60; ++i) copyPage();
    // Exact, because the virtual clock starts at 0 and moves only by what is waited for.
    EXPECT_EQ(platform.now(), 60 * kFrameNanoseconds);
  });
}

// A machine whose clock can be pushed on, as a stall would, counting the waits it is asked for.
class StallingPlatform final : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;
  // The stall is added on top of the machine's clock, so raising it makes time jump without any
  // wait having happened.
  std::int64_t now() override { return ForwardingPlatform::now() + stalled; }
  void waitUntil(std::int64_t deadline, Wake wake) override {
    ++waits;
    lastDeadline = deadline;
    lastNow = now();
    // The deadline comes in on the stalled clock and must go back to the machine's own. With 500
    // ms lost, a deadline of 560 ms is 60 ms for the machine; passed on unchanged, the wait would
    // last half a second too long.
    ForwardingPlatform::waitUntil(deadline - stalled, wake);
  }
  std::int64_t stalled = 0;
  int waits = 0;
  std::int64_t lastDeadline = 0, lastNow = 0;
};

TEST(Screen, CopyPageWaitsOnceAFrameAlsoWhenLateAndDoesNotCatchUp) {
  HeadlessPlatform headless;
  StallingPlatform platform(headless);
  runProgram(platform, [&] {
    setScreen();
    for (int i = 0; i < 3; ++i) copyPage();
    EXPECT_EQ(platform.waits, 3);
    platform.stalled = 500'000'000;  // half a second lost
    copyPage();
    EXPECT_EQ(platform.waits, 4) << "a late frame still waits (a browser shows it only then)";
    // Half a second is 30 frames. If the next deadline were still counted from the old ones it
    // would lie in the past, and the following copies would rush through without waiting.
    EXPECT_GE(platform.lastDeadline, platform.lastNow) << "no burst of frames to catch up";
    EXPECT_LE(platform.lastDeadline - platform.lastNow, kFrameNanoseconds);
    copyPage();
    EXPECT_EQ(platform.waits, 5);
    EXPECT_EQ(platform.lastDeadline - platform.lastNow, kFrameNanoseconds) << "back to its pace";
    // Five milliseconds ahead lies well inside the next frame's wait of about 16.7 ms.
    headless.pressAt(headless.now() + 5'000'000, KeyPress::text('a'));
    copyPage();
    EXPECT_EQ(platform.waits, 6) << "a key arriving during the frame's wait does not cut it short";
    // The key that came during the wait is kept in the queue for the next poll.
    EXPECT_EQ(pollKey(), KeyPress::text('a'));
  });
}

TEST(Screen, PixelColourAndRounding) {
  struct Case {
    float x, y;
    int colour;
    int wantX, wantY, wantColour;
  };
  // The colour is first cut to its low byte and then limited to 15: 256 gives 0, 271 gives 15, -1
  // becomes 255 and so 15, and 60 gives 15, not the 12 of its low four bits. Coordinates round to
  // the nearest whole number and halves go to the even one: 0.5 to 0, 1.5 and 2.5 to 2, 7.5 to 8.
  // By the same rule -0.5 is still column 0.
  const Case cases[] = {
      {10, 10, 7, 10, 10, 7},     {10, 10, 60, 10, 10, 15},  {10, 10, 256, 10, 10, 0},
      {10, 10, -1, 10, 10, 15},   {10, 10, 271, 10, 10, 15}, {0.5f, 0.5f, 3, 0, 0, 3},
      {1.5f, 2.5f, 3, 2, 2, 3},   {2.5f, 7.5f, 3, 2, 8, 3},  {319.4f, 199.4f, 5, 319, 199, 5},
      {-0.5f, -0.5f, 9, 0, 0, 9},
  };
  for (const Case& c : cases) {
    HeadlessPlatform platform;
    runOn(platform, [&] {
      setPixel(2, 2, 0);  // a black pixel: nothing to see before the call
      setPixel(c.x, c.y, c.colour);
      EXPECT_EQ(pixel(drawingPage(), c.wantX, c.wantY), c.wantColour) << c.x << "," << c.y;
      EXPECT_EQ(countLit(drawingPage()), c.wantColour ? 1 : 0) << c.x << "," << c.y;
    });
  }
}

TEST(Screen, PixelsOffTheScreenDrawNothing) {
  // The first two values lie just past the edges once rounded: -0.6 goes to -1, and 319.5 goes to
  // the even 320, one beyond the last column. Each value is tried as x and as y.
  const float xs[] = {-0.6f, 319.5f, 320, 1e30f, -kInf, kInf, kNaN};
  HeadlessPlatform platform;
  runOn(platform, [&] {
    for (float v : xs) {
      setPixel(v, 10, 15);
      setPixel(10, v, 15);
    }
    EXPECT_EQ(countLit(drawingPage()), 0);
  });
}

TEST(Screen, LinesIncludeEndPointsAndAreCutAtTheEdges) {
  struct Case {
    float x1, y1, x2, y2;
    int lit;                 // pixels coloured
    int firstX, lastX, row;  // for one-row lines: the stretch expected (firstX > lastX: none)
  };
  // A line from 27 to 327 is cut at column 319, which leaves 319 - 27 + 1 = 293 pixels, whichever
  // end comes first. The line from (-5, 0) to (5, 10) enters the page at (0, 5) and lights the 6
  // pixels from there to (5, 10). A row of -1 marks a line that is not level, for which the count
  // alone is checked.
  const Case cases[] = {
      {27, 50, 327, 50, 293, 27, 319, 50},
      {27, 205, 327, 205, 0, 1, 0, 0},
      {327, 7, 27, 7, 293, 27, 319, 7},
      {-1e30f, 3, 1e30f, 3, 320, 0, 319, 3},
      {-kInf, 3, kInf, 3, 320, 0, 319, 3},
      {5, 5, 5, 5, 1, 5, 5, 5},
      {kNaN, 3, 40, 3, 0, 1, 0, 0},
      {0, 0, 9, 9, 10, -1, -1, -1},     // diagonal: one pixel a row
      {0, 0, 0, 199, 200, -1, -1, -1},  // full column
      {10, -1e9f, 10, 1e9f, 200, -1, -1, -1},
      {10, -kInf, 10, kInf, 200, -1, -1, -1},
      {kInf, 0, kInf, 50, 0, 1, 0, 0},  // a column at infinity
      {-kInf, -kInf, -kInf, kInf, 0, 1, 0, 0},
      {-5, 0, 5, 10, 6, -1, -1, -1},  // enters through the left edge
      {1e9f, 1e9f, 2e9f, 3e9f, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    HeadlessPlatform platform;
    runOn(platform, [&] {
      drawLine(c.x1, c.y1, c.x2, c.y2, 4);
      EXPECT_EQ(countLit(drawingPage()), c.lit)
          << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
      if (c.row >= 0 && c.firstX <= c.lastX) {
        EXPECT_EQ(pixel(drawingPage(), c.firstX, c.row), 4);
        EXPECT_EQ(pixel(drawingPage(), c.lastX, c.row), 4);
        // The pixel just left of the stretch must be black. A stretch that starts at column 0 has
        // no such pixel on the page.
        if (c.firstX > 0) {
          EXPECT_EQ(pixel(drawingPage(), c.firstX - 1, c.row), 0);
        }
      }
    });
  }
  HeadlessPlatform platform;
  runOn(platform, [] {
    drawLine(3, 4, 20, 11, 2);
    EXPECT_EQ(pixel(drawingPage(), 3, 4), 2);
    EXPECT_EQ(pixel(drawingPage(), 20, 11), 2);
  });
}

TEST(Screen, FarOffLinesStayDefined) {
  // End points so far off that clipping them loses all precision: whatever is drawn stays a
  // thin line across the screen, not a crash or a scribble.
  const float ends[][4] = {
      {3.7e22f, 0, -3.7e22f, 1},
      {3.77789e22f, 5, 3.7e22f, 150},
      {-1e38f, -1e38f, 1e38f, 1e38f},
      {0, 3.40282347e38f, 320, -2.55206705e38f},  // nearly upright, from far below to far above
  };
  for (const auto& e : ends) {
    HeadlessPlatform platform;
    runOn(platform, [&] {
      drawLine(e[0], e[1], e[2], e[3], 4);
      // A thin line lights about one pixel for each column or row it crosses. Twice the width
      // leaves room for lost precision, yet is far below the 64,000 pixels of a page.
      EXPECT_LE(countLit(drawingPage()), 2 * kScreenWidth) << e[0] << "," << e[1];
    });
  }
}

TEST(Screen, LinesReplaceWhatIsUnderThem) {
  HeadlessPlatform platform;
  runOn(platform, [] {
    setPixel(30, 50, 9);
    drawLine(27, 50, 327, 50, 4);
    // Colour 4 itself is wanted. Mixing it with the 9 underneath, by OR or by exclusive or, would
    // give 13.
    EXPECT_EQ(pixel(drawingPage(), 30, 50), 4);
  });
}

TEST(Screen, CaptureIncludesBothCorners) {
  HeadlessPlatform platform;
  runOn(platform, [] {
    setPixel(17, 10, 6);
    setPixel(0, 0, 3);
    const SpriteImage image = captureImage(0, 0, 17, 10);
    // Both corners belong to the image, so columns 0 to 17 make 18 and rows 0 to 10 make 11.
    EXPECT_EQ(image.width, 18);
    EXPECT_EQ(image.height, 11);
    EXPECT_EQ(image.at(17, 10), 6);
    EXPECT_EQ(image.at(0, 0), 3);
    const SpriteImage reversed = captureImage(17, 10, 0, 0);
    // The corners may come in either order and give the same image, not a mirrored one.
    EXPECT_EQ(reversed.pixels, image.pixels);
    const SpriteImage cut = captureImage(310, 195, 330, 205);
    // A capture over the edge is cut to the page: columns 310 to 319 and rows 195 to 199 remain.
    EXPECT_EQ(cut.width, 10);
    EXPECT_EQ(cut.height, 5);
    EXPECT_EQ(captureImage(kNaN, 0, 5, 5).width, 0);
  });
}

TEST(Screen, PutImageAcceptsOnlyWhollyOnScreen) {
  struct Case {
    float x, y;
    bool accepted;
  };
  // The image is 18 x 11, so (302, 189) puts its last pixel at (319, 199) and is the furthest
  // place that fits. Positions are rounded before the test, halves to even: -0.4 becomes 0 and
  // 302.5 becomes 302, which fit, while 303.5 becomes 304, which does not.
  const Case cases[] = {
      {302, 189, true}, {0, 0, true},      {303, 0, false},   {0, 190, false},    {-1, 0, false},
      {0, -1, false},   {-0.4f, 0, true},  {302.5f, 0, true}, {303.5f, 0, false}, {kNaN, 0, false},
      {0, kInf, false}, {-kInf, 0, false}, {1e30f, 0, false},
  };
  for (const Case& c : cases) {
    HeadlessPlatform platform;
    runOn(platform, [&] {
      clearPage();
      // The image has 18 lit pixels, all in its top row, so a full copy onto the cleared page
      // lights 18. A refused image must light none, not the part that would have fitted.
      for (int x = 0; x < 18; ++x) setPixel(static_cast<float>(x), 0, 1);
      const SpriteImage image = captureImage(0, 0, 17, 10);
      clearPage();
      EXPECT_EQ(putImage(c.x, c.y, image), c.accepted) << c.x << "," << c.y;
      EXPECT_EQ(countLit(drawingPage()), c.accepted ? 18 : 0) << c.x << "," << c.y;
    });
  }
}

TEST(Screen, PutImageIsExclusiveOrOfItsOwnRectangleAndTwiceRestores) {
  HeadlessPlatform platform;
  runOn(platform, [] {
    // An 18 x 11 image with colour 0 in a third of its cells, over a page of every colour.
    for (int y = 0; y < 11; ++y) {
      // The sum x + y reaches 27, and setPixel() limits it to 15. The expected values below are
      // therefore read from the captured image and not worked out again.
      for (int x = 0; x < 18; ++x)
        setPixel(static_cast<float>(x), static_cast<float>(y), (x * y) % 3 ? x + y : 0);
    }
    const SpriteImage image = captureImage(0, 0, 17, 10);
    const auto under = [](int x, int y) { return (x * 7 + y * 3) & 15; };
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x)
        setPixel(static_cast<float>(x), static_cast<float>(y), under(x, y));
    }
    ASSERT_TRUE(putImage(150, 60, image));
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // The image put at (150, 60) covers columns 150 to 167 and rows 60 to 70. Outside them the
        // page must be untouched.
        const bool inside = x >= 150 && x <= 167 && y >= 60 && y <= 70;
        const int want = inside ? under(x, y) ^ image.at(x - 150, y - 60) : under(x, y);
        // A fatal check, so that a wrong put stops at the first bad pixel and does not report
        // thousands.
        ASSERT_EQ(pixel(drawingPage(), x, y), want) << x << "," << y;
      }
    }
    // The same exclusive or a second time cancels the first, since a ^ b ^ b is a. This is how a
    // sprite can be taken off the page without a saved background.
    ASSERT_TRUE(putImage(150, 60, image));
    for (int y = 0; y < kScreenHeight; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        ASSERT_EQ(pixel(drawingPage(), x, y), under(x, y)) << "restored at " << x << "," << y;
      }
    }
  });
}

// --- Text ---------------------------------------------------------------------------------------

TEST(Text, NumberText) {
  struct Case {
    float v;
    std::string text;
  };
  // A number has a sign or a space in front and a space behind. Eight digits are too many even for
  // a whole number: 12345678 is rounded to seven and written with an exponent, and so is 10000000,
  // which loses its zeros as well.
  const Case cases[] = {
      {0, " 0 "},
      {5000, " 5000 "},
      {-50, "-50 "},
      {1234567, " 1234567 "},
      {3, " 3 "},
      {-0.0f, " 0 "},
      {9999999, " 9999999 "},
      {4999, " 4999 "},
      {-1234567, "-1234567 "},
      {250, " 250 "},
      // Outside the game's range: seven significant digits, no zero before the point.
      {12345678, " 1.234568E+07 "},
      {10000000, " 1E+07 "},
      {1e20f, " 1E+20 "},
      {-1e20f, "-1E+20 "},
      {0.5f, " .5 "},
      {-0.25f, "-.25 "},
      {kNaN, " NaN "},
      {kInf, " INF "},
      {-kInf, "-INF "},
  };
  for (const Case& c : cases) {
    char out[32];
    const int n = formatNumber(c.v, out);
    // The text is taken by the returned length, so the check does not count on a closing NUL.
    EXPECT_EQ(std::string(out, static_cast<std::size_t>(n)), c.text) << c.v;
  }
}

TEST(Text, FitWrapAndEndOfLine) {
  struct Case {
    const char* name;
    int row, column;
    std::function<void()> write;
    int wantRow, wantColumn;
    int textRow, textColumn;  // where the first character must stand
    char first;
  };
  // An item is moved to the next row whole if it does not fit the rest of this one. 1000 is
  // written as six characters with its spaces: from column 35 they fill 35 to 40, but from 37 they
  // would need column 42, so they start the next row. A full row leaves the cursor at column 41,
  // and the row changes only when something more is written.
  const Case cases[] = {
      {"number at 37 moves to the next row", 5, 37, [] { printNumber(1000); }, 6, 7, 6, 1, ' '},
      {"number at 35 fills the row exactly", 5, 35, [] { printNumber(1000); }, 5, 41, 5, 35, ' '},
      {"45 characters wrap one by one", 3, 1, [] { printText(std::string(45, 'x')); }, 4, 6, 3, 1,
       'x'},
      {"40 characters and endLine go down one row", 3, 1,
       [] {
         // Forty characters leave the cursor at column 41 of row 3, still on that row, so
         // endLine() goes to row 4. Had the full row already wrapped, it would end on row 5 and
         // leave an empty row between.
         printText(std::string(40, 'y'));
         endLine();
       },
       4, 1, 3, 1, 'y'},
      {"an empty item never ends a line", 3, 40,
       [] {
         // The cursor now waits at column 41, where any further character would start a new row.
         // An empty text must not.
         printText("z");
         printText("");
       },
       3, 41, 3, 40, 'z'},
      {"two characters at column 40 move to the next row", 3, 40, [] { printText("ab"); }, 4, 3, 4,
       1, 'a'},
      {"an item longer than a row starts at column 1 when not there", 8, 10,
       [] { printText(std::string(41, 'w')); }, 10, 2, 9, 1, 'w'},
  };
  for (const Case& c : cases) {
    HeadlessPlatform platform;
    runOn(platform, [&] {
      setTextColour(7);
      locate(c.row, c.column);
      c.write();
      EXPECT_EQ(cursorRow(), c.wantRow) << c.name;
      EXPECT_EQ(cursorColumn(), c.wantColumn) << c.name;
      EXPECT_TRUE(cellShows(drawingPage(), c.textRow, c.textColumn, c.first, 7)) << c.name;
    });
  }
}

TEST(Text, ItemsAreWrittenAsSeparateCells) {
  HeadlessPlatform platform;
  runOn(platform, [] {
    setTextColour(7);
    printText("Score");
    printNumber(0);
    // "Score" and " 0 " fill columns 1 to 8, and these 21 spaces fill 9 to 29. The number then
    // starts at column 30 and "Lives" at 33, which leaves the cursor at 38.
    printText(std::string(21, ' '));
    printNumber(3);
    printText("Lives");
    EXPECT_TRUE(rowShows(drawingPage(), 1, 1, "Score 0 ", 7));
    EXPECT_TRUE(rowShows(drawingPage(), 1, 30, " 3 Lives", 7));
    EXPECT_EQ(cursorColumn(), 38);
  });
}

TEST(Text, CellsAreOpaque) {
  HeadlessPlatform platform;
  runOn(platform, [] {
    // Colours the first two cells solid. The space must wipe its cell to black, and the letter
    // must clear the pixels around its strokes.
    for (int y = 0; y < 8; ++y) drawLine(0, static_cast<float>(y), 15, static_cast<float>(y), 12);
    setTextColour(2);
    printText(" A");
    EXPECT_TRUE(cellBlank(drawingPage(), 1, 1));
    EXPECT_TRUE(cellShows(drawingPage(), 1, 2, 'A', 2));
  });
}

TEST(Text, EndLineOnRows24And25Scrolls) {
  // Row 25 lies outside the part that scrolls. Ending a line on it has the same effect as on row
  // 24: rows 1 to 24 move up by one and the cursor goes to the start of row 24.
  for (int fromRow : {24, 25}) {
    HeadlessPlatform platform;
    runOn(platform, [&] {
      setTextColour(7);
      locate(1, 1);
      printText("lost");
      locate(2, 1);
      printText("kept");
      locate(24, 1);
      printText("low");
      locate(25, 1);
      printText("base");
      locate(fromRow, 10);
      endLine();
      EXPECT_EQ(cursorRow(), 24);
      EXPECT_EQ(cursorColumn(), 1);
      EXPECT_TRUE(rowShows(drawingPage(), 1, 1, "kept", 7)) << "row 2 moves up to row 1";
      EXPECT_TRUE(rowShows(drawingPage(), 23, 1, "low", 7));
      for (int c = 1; c <= kTextColumns; ++c) EXPECT_TRUE(cellBlank(drawingPage(), 24, c));
      EXPECT_TRUE(rowShows(drawingPage(), 25, 1, "base", 7)) << "row 25 is not touched";
    });
  }
}

TEST(Text, OutOfRangeArgumentsAreClamped) {
  HeadlessPlatform platform;
  runOn(platform, [] {
    locate(0, 41);
    EXPECT_EQ(cursorRow(), 1);
    // Column 41 is reached only by filling a row. Asked for through locate() it is limited to 40.
    EXPECT_EQ(cursorColumn(), 40);
    locate(99, -3);
    EXPECT_EQ(cursorRow(), 25);
    EXPECT_EQ(cursorColumn(), 1);
    setTextColour(-1);
    EXPECT_EQ(textColour(), 15);
    // As with pixels, the colour is cut to its low byte and then limited to 15: 260 gives 4, and
    // -1 gives 255 and so 15.
    setTextColour(260);
    EXPECT_EQ(textColour(), 4);
  });
}

// --- Keyboard -----------------------------------------------------------------------------------

TEST(Keyboard, PollTakesKeysOldestFirst) {
  HeadlessPlatform platform;
  platform.pressAtPoll(1, KeyPress::text('8'));
  platform.pressAtPoll(1, KeyPress::text('5'));
  // A key without text takes no place in the queue, so the third poll finds the extended key
  // pressed for it and not an empty entry.
  platform.pressAtPoll(1, KeyPress::noText());
  platform.pressAtPoll(3, KeyPress::extended(113));
  runOn(platform, [] {
    EXPECT_EQ(pollKey().view(), "8");
    EXPECT_EQ(pollKey().view(), "5");
    // An extended key is a NUL followed by its code, and 113 is 'q'. The length is given because
    // the NUL would otherwise end the string at once.
    EXPECT_EQ(pollKey().view(), std::string("\0q", 2));
    EXPECT_TRUE(pollKey().empty());
  });
}

TEST(Keyboard, ManyKeysAtOnePollAllArriveInOrderUpTo256) {
  HeadlessPlatform platform;
  // All 300 arrive before the first poll takes one. The queue keeps the oldest 256 and drops the
  // last 44.
  for (int i = 0; i < 300; ++i)
    platform.pressAtPoll(1, KeyPress::text(static_cast<char>(i % 26 + 'a')));
  runOn(platform, [] {
    for (int i = 0; i < 256; ++i) {
      ASSERT_EQ(pollKey().view(), std::string(1, static_cast<char>(i % 26 + 'a'))) << i;
    }
    EXPECT_TRUE(pollKey().empty()) << "the keys beyond 256 were dropped";
  });
}

TEST(Keyboard, WaitForKey) {
  const std::int64_t second = 1'000'000'000;
  struct Case {
    const char* name;
    std::function<void(HeadlessPlatform&)> schedule;
    std::int64_t wantEnd;  // virtual time when the wait returns
    std::string wantPoll;  // what the next poll returns
  };
  // The wait ends on a key that arrives after it began. One pressed at time 0 is already in the
  // queue, so it does not end the wait, but it is still there for the next poll. The clock starts
  // at 0, so wantEnd is also how long the wait lasted.
  const Case cases[] = {
      {"Enter ends it and stays waiting",
       [&](HeadlessPlatform& p) { p.pressAt(2 * second, KeyPress::text(13)); }, 2 * second, "\r"},
      {"Shift ends it and leaves nothing",
       [&](HeadlessPlatform& p) { p.pressAt(3 * second, KeyPress::noText()); }, 3 * second, ""},
      {"without a key it ends after 218 ticks", [](HeadlessPlatform&) {}, 218 * kTickNanoseconds,
       ""},
      {"a key already waiting does not end it",
       [](HeadlessPlatform& p) { p.pressAt(0, KeyPress::text('a')); }, 218 * kTickNanoseconds, "a"},
      {"a press during the wait",
       [](HeadlessPlatform& p) { p.pressDuringKeyWait(KeyPress::text('q')); }, 1'000'000, "q"},
  };
  for (const Case& c : cases) {
    HeadlessPlatform platform;
    c.schedule(platform);
    runOn(platform, [&] {
      waitForKey(12);
      EXPECT_EQ(platform.now(), c.wantEnd) << c.name;
      EXPECT_EQ(pollKey().view(), c.wantPoll) << c.name;
    });
  }
  // The count is 18.2 ticks a second, rounded to the nearest whole tick: 218.4 gives 218, 236.6
  // gives 237, and 5 seconds give exactly 91.
  EXPECT_EQ(ticksForSeconds(12), 218);
  EXPECT_EQ(ticksForSeconds(13), 237);
  EXPECT_EQ(ticksForSeconds(5), 91);
  // Longer than a day counts as a day, where 18 ticks a second would overflow an int.
  EXPECT_EQ(ticksForSeconds(86'400), 18 * 86'400 + 17'280);
  EXPECT_EQ(ticksForSeconds(std::numeric_limits<int>::max()), ticksForSeconds(86'400));
  EXPECT_EQ(ticksForSeconds(-5), 0);
  EXPECT_NEAR(218 * kTickNanoseconds / 1e9, 11.97, 0.005);
}

// --- Timing and chance --------------------------------------------------------------------------

TEST(Timing, RestsQueueAndReturnInTheLastTickOfTheOneAhead) {
  HeadlessPlatform platform;
  runOn(platform, [&] {
    std::int64_t returns[3];
    for (auto& r : returns) {
      pauseSixtyFourth();
      r = platform.now();
    }
    EXPECT_EQ(returns[0], 0) << "the first rest returns at once";
    // A rest is queued, and the call returns once the rest ahead of it is in its last tick. The
    // first rest lasts 30.9 ms and a tick is about 1.7 ms, so the second call returns near 29.2 ms
    // and the third one whole rest later, near 60.1 ms.
    EXPECT_EQ(returns[1], kRestNanoseconds - kRestTickNanoseconds);
    EXPECT_EQ(returns[2], 2 * kRestNanoseconds - kRestTickNanoseconds);
    EXPECT_NEAR(returns[2] - returns[1], 30.9e6, 0.1e6);
    EXPECT_NEAR(returns[2] / 1e6, 61.8 - 1.7, 0.2);
  });
  EXPECT_NEAR(kRestNanoseconds / 1e6, 30.9, 0.05);
}

TEST(Timing, ARestAfterTheQueueRanOutReturnsAtOnce) {
  HeadlessPlatform platform;
  runOn(platform, [&] {
    pauseSixtyFourth();
    copyPage();
    copyPage();  // 33 ms later the rest has run out
    const std::int64_t before = platform.now();
    pauseSixtyFourth();
    // The first rest ended at 30.9 ms and two frames take 33.3 ms, so nothing is left in the queue
    // to wait for.
    EXPECT_EQ(platform.now(), before);
  });
}

TEST(Timing, TimeOfDayToTheHundredth) {
  // The time of day is cut to whole hundredths, so the 0.007 seconds at the end are dropped.
  HeadlessPlatform platform(45296.257);
  runOn(platform, [] { EXPECT_FLOAT_EQ(secondsSinceMidnight(), 45296.25f); });
}

TEST(Random, StartStateStepAndSeeding) {
  HeadlessPlatform platform;
  runOn(platform, [] {
    EXPECT_EQ(randomState(), kRandomStartState);
    // The number is the new state divided by 2 to the power 24: 11837123 / 16777216 is 0.7055475.
    EXPECT_NEAR(randomUnit(), 0.7055475, 1e-7);
    EXPECT_EQ(randomState(), 11837123u);
  });
  // A second program starts the generator over. The first one left its state with a low byte of
  // 0xC3, and seeding keeps that byte, so 0x5EEE00 below comes out only if the state was reset.
  HeadlessPlatform seeded;
  runOn(seeded, [] {
    seedRandom(45296.25);  // bit pattern 0x40E61E08_00000000: 0x1E08 ^ 0x40E6 = 0x5EEE
    EXPECT_EQ(randomState(), 0x5EEE00u);
    EXPECT_EQ(randomState(), 6221312u);
    EXPECT_NEAR(randomUnit(), 0.8704340, 1e-7);
    seedRandom(0.0);  // keeps the low byte of the state
    // Zero has no bits to fold in, so the upper two bytes become 0. What remains is the low byte
    // of the state after the last draw, 14603459, which is 195.
    EXPECT_EQ(randomState(), 14603459u & 0xFF);
  });
}

TEST(Random, UnitsStayBelowOne) {
  HeadlessPlatform platform;
  runOn(platform, [] {
    for (int i = 0; i < 1 << 16; ++i) {
      const float r = randomUnit();
      ASSERT_GE(r, 0.0f);
      ASSERT_LT(r, 1.0f);
      // Scaling to 0 to 189 happens in single precision, where a number close to 1 might round up
      // to 190. That must not happen either.
      ASSERT_LE(std::floor(r * 190.0f), 189.0f);
    }
  });
}

TEST(Program, EndProgramGivesTheDisplayBackWithStatusZero) {
  HeadlessPlatform platform;
  bool after = false;
  const int status = runOn(platform, [&] {
    // Leaves a rest in the queue, so the program ends while one is still running.
    pauseSixtyFourth();
    endProgram();
    after = true;
  });
  EXPECT_EQ(status, 0);
  // endProgram() does not return to its caller, so the line after it never runs.
  EXPECT_FALSE(after);
  EXPECT_TRUE(platform.displayRestored());
}

}  // namespace
}  // namespace skyvolta
