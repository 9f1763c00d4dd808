#pragma once

// The machine as the game sees it: a two-page 320 x 200 screen of 16 colours with pixel, line,
// image and text output, the keyboard, short pauses, the clock, random numbers and the end of the
// program. Page 1 is the drawing page (every drawing, capture, clear and text operation works on
// it alone); page 0 is the shown page and changes only through copyPage().
//
// Out-of-range arguments the game never passes have a defined result: coordinates that are NaN,
// infinite or huge are simply off the screen; colours keep their low 8 bits and anything above 15
// is 15 (setTextColour() included); locate() clamps rows to 1..25 and columns to 1..40; a wait
// for a key of more than a day (86400 seconds) waits a day.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace skyvolta {

inline constexpr int kTextColumns = 40;
inline constexpr int kTextRows = 25;

// Frames are shown at most this often; copyPage() holds the pace.
inline constexpr std::int64_t kFramesPerSecond = 60;
inline constexpr std::int64_t kFrameNanoseconds = 1'000'000'000 / kFramesPerSecond;

// The PC timer input, from which the tick clock and the pause clock are divided.
inline constexpr std::int64_t kTimerHz = 1'193'182;
// One tick of the 18.2 Hz system clock.
inline constexpr std::int64_t kTickNanoseconds = 65'536LL * 1'000'000'000 / kTimerHz;
// One tick of the 582.6 Hz clock that times rests, and one rest of a sixty-fourth note.
inline constexpr std::int64_t kRestTickNanoseconds = 2'048LL * 1'000'000'000 / kTimerHz;
inline constexpr std::int64_t kRestNanoseconds = 18 * 2'048LL * 1'000'000'000 / kTimerHz;

// The random generator's state before any seeding.
inline constexpr std::uint32_t kRandomStartState = 327'680;

// A captured rectangle of colour numbers, row by row from the top-left pixel.
struct SpriteImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Runs `entry` on `platform` from a fresh machine (random state 327680, pages black, no keys, no
// rest running) and returns the exit status the program ended with. The machine is reset in
// place, so a run needs no more stack than the program itself.
int runProgram(Platform& platform, const std::function<void()>& entry);

// --- Screen -----------------------------------------------------------------------------------

// The 320 x 200 16-colour mode: both pages black, cursor at row 1, column 1, text colour 15.
void setScreen();
// Blacks out the drawing page and puts the cursor at row 1, column 1; the shown page is untouched.
void clearPage();
// Shows the drawing page, then holds the frame pace; the cursor and the drawing page do not change.
void copyPage();
// Sets one pixel; coordinates round to nearest, halves to even; off the screen draws nothing.
void setPixel(float x, float y, int colour);
// A solid line including both end points, cut off at the screen's edges.
void drawLine(float x1, float y1, float x2, float y2, int colour);
// Captures the rectangle between two corners, both included, cut to the screen.
SpriteImage captureImage(float x1, float y1, float x2, float y2);
// Exclusive-ors the image onto the drawing page with its top-left pixel at (x, y). Refused — false
// and nothing drawn — unless the image lies wholly on the screen.
bool putImage(float x, float y, const SpriteImage& image);

// --- Text -------------------------------------------------------------------------------------

void setTextColour(int colour);
// Moves the text cursor to a row of 1..25 and a column of 1..40.
void locate(int row, int column);
// Writes the string as one item (bytes are code page 437); the cursor stays after it.
void printText(std::string_view text);
// Writes the number text of v (sign place, digits, one space) as one item.
void printNumber(float v);
// Ends the text line; on rows 24 and 25 rows 1 to 24 scroll up by one text row.
void endLine();
// Writes the number text of v into out (at least 16 bytes) and returns its length.
int formatNumber(float v, char* out);

// --- Keyboard ---------------------------------------------------------------------------------

// Never waits: takes the oldest waiting key, or returns empty key text. Up to 256 keys wait;
// later ones are dropped until some are read.
KeyPress pollKey();
// Waits for a new key press (any key, even Shift alone) or for the tick count of `seconds`; the
// key that ends the wait stays waiting.
void waitForKey(int seconds);
// The number of 18.2 Hz ticks waitForKey(seconds) waits at most.
int ticksForSeconds(int seconds);

// --- Timing and chance ------------------------------------------------------------------------

// Queues a silent rest of a sixty-fourth note; returns once the rest ahead, if any, is in its
// last tick.
void pauseSixtyFourth();
// Time of day in seconds since midnight, to the hundredth.
float secondsSinceMidnight();
void seedRandom(double v);
// Steps the 24-bit generator and returns a value in [0, 1).
float randomUnit();
// Stops a running rest, gives the display back and ends the program with status 0.
[[noreturn]] void endProgram();

// --- Inspection, for front-ends and tests -----------------------------------------------------
// A page pointer holds until the next copyPage(), which may move the pages.

const std::uint8_t* drawingPage();
const std::uint8_t* shownPage();
int cursorRow();
int cursorColumn();
int textColour();
std::uint32_t randomState();

}  // namespace skyvolta
