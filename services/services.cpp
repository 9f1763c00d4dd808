#include "services/services.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "services/font.h"

namespace skyvolta {
namespace {

using Page = std::array<std::uint8_t, kPageSize>;

// Keys waiting to be read. Far more than a player can type ahead; a scripted run may queue many
// at one poll. Beyond this, keys are dropped until the game reads some.
constexpr int kKeyBufferSize = 256;

// Coordinates beyond this are cut down before line drawing so that integer steps stay defined.
constexpr double kLineReach = 32768.0;

// A wait for a key lasts at most a day; the tick count of a longer one would not fit an int.
constexpr int kLongestKeyWait = 86'400;

struct Machine {
  Platform* platform = nullptr;
  bool displayRestored = false;

  // The two pages trade places at every copy: pages[shownIndex] is shown, the other one is the
  // drawing page. While drawingOwed is set the drawing page still has to be made a copy of the
  // shown one; a frame clears the drawing page right after its copy, so most are never made.
  Page pages[2] = {};
  int shownIndex = 0;
  bool drawingOwed = false;
  int row = 1;
  int column = 1;
  int colour = 15;

  KeyPress keys[kKeyBufferSize] = {};
  int keyHead = 0;
  int keyCount = 0;
  std::uint64_t presses = 0;  // every press seen, with or without key text

  bool paced = false;
  std::int64_t frameSlot = 0;

  // End of the last queued rest; rests run back to back up to this moment.
  std::int64_t restsEnd = 0;

  std::uint32_t random = kRandomStartState;
};

Machine machine;

Platform& platform() {
  return *machine.platform;
}
Page& shown() {
  return machine.pages[machine.shownIndex];
}
Page& drawingAsIs() {
  return machine.pages[1 - machine.shownIndex];
}
[[gnu::noinline]] void settleDrawing() {
  drawingAsIs() = shown();
  machine.drawingOwed = false;
}
Page& drawing() {
  if (machine.drawingOwed) settleDrawing();
  return drawingAsIs();
}

// Each glyph row byte spread to eight 0/1 bytes, leftmost pixel first, so that a row of a cell is
// one multiply and one 8-byte store.
const std::array<std::uint64_t, 256> kSpreadBits = [] {
  std::array<std::uint64_t, 256> table{};
  for (int bits = 0; bits < 256; ++bits) {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = (bits >> (7 - i)) & 1;
    std::memcpy(&table[static_cast<std::size_t>(bits)], bytes, 8);
  }
  return table;
}();

std::uint8_t colourOf(int colour) {
  const int low = colour & 0xFF;
  return static_cast<std::uint8_t>(low > 15 ? 15 : low);
}

// Nearest whole number with halves to even; NaN stays NaN.
double roundCoordinate(float v) {
  return std::nearbyint(static_cast<double>(v));
}

bool onScreen(double x, double y) {
  return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight;
}

void drainKeys() {
  KeyPress press;
  while (platform().nextKeyPress(press)) {
    ++machine.presses;
    if (press.empty() || machine.keyCount == kKeyBufferSize) continue;
    machine.keys[(machine.keyHead + machine.keyCount) % kKeyBufferSize] = press;
    ++machine.keyCount;
  }
}

// Waits on the platform until `deadline` (one call, even when it is already past), taking in the
// keys that arrived meanwhile.
void waitTill(std::int64_t deadline) {
  drainKeys();
  platform().waitUntil(deadline, Platform::Wake::kAtDeadline);
  drainKeys();
}

void plot(int x, int y, std::uint8_t colour) {
  if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) {
    drawing()[static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
  }
}

// Cuts the segment to a generous box around the screen (Liang-Barsky); false when nothing is left.
bool clipToReach(double& x1, double& y1, double& x2, double& y2) {
  constexpr double lo = -2.0, hiX = kScreenWidth + 1.0, hiY = kScreenHeight + 1.0;
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - lo, hiX - x1, y1 - lo, hiY - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  const double ox = x1, oy = y1;
  // With far-off end points the sums lose precision; keep the results inside the box regardless.
  x1 = std::clamp(std::nearbyint(ox + t0 * dx), lo, hiX);
  y1 = std::clamp(std::nearbyint(oy + t0 * dy), lo, hiY);
  x2 = std::clamp(std::nearbyint(ox + t1 * dx), lo, hiX);
  y2 = std::clamp(std::nearbyint(oy + t1 * dy), lo, hiY);
  return true;
}

void drawGlyph(unsigned char code) {
  const auto& glyph = kFont8x8[code];
  const std::uint64_t colour = machine.colour;
  std::uint8_t* cell =
      drawing().data() + (machine.row - 1) * 8 * kScreenWidth + (machine.column - 1) * 8;
  for (int line = 0; line < 8; ++line, cell += kScreenWidth) {
    const std::uint64_t pixels = kSpreadBits[glyph[static_cast<std::size_t>(line)]] * colour;
    std::memcpy(cell, &pixels, 8);
  }
}

void writeItem(std::string_view item) {
  if (static_cast<int>(item.size()) > kTextColumns - machine.column + 1 && machine.column != 1) {
    endLine();
  }
  for (const char c : item) {
    if (machine.column > kTextColumns) endLine();
    drawGlyph(static_cast<unsigned char>(c));
    ++machine.column;
  }
}

// A fresh machine, field by field: a temporary Machine would hold both pages on the stack.
void resetMachine(Platform& p) {
  machine.platform = &p;
  machine.displayRestored = false;
  for (Page& page : machine.pages) page.fill(0);
  machine.shownIndex = 0;
  machine.drawingOwed = false;
  machine.row = 1;
  machine.column = 1;
  machine.colour = 15;
  machine.keyHead = 0;
  machine.keyCount = 0;
  machine.presses = 0;
  machine.paced = false;
  machine.frameSlot = 0;
  machine.restsEnd = 0;
  machine.random = kRandomStartState;
}

}  // namespace

int runProgram(Platform& p, const std::function<void()>& entry) {
  resetMachine(p);
  int status = 0;
  try {
    entry();
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  if (!machine.displayRestored) p.restoreDisplay();
  machine.platform = nullptr;
  return status;
}

// --- Screen -----------------------------------------------------------------------------------

void setScreen() {
  for (Page& page : machine.pages) page.fill(0);
  machine.drawingOwed = false;
  machine.row = 1;
  machine.column = 1;
  machine.colour = 15;
  machine.paced = false;
}

void clearPage() {
  drawingAsIs().fill(0);
  machine.drawingOwed = false;
  machine.row = 1;
  machine.column = 1;
}

void copyPage() {
  if (!machine.drawingOwed) {  // else the two pages are already alike
    machine.shownIndex = 1 - machine.shownIndex;
    machine.drawingOwed = true;
  }
  platform().present(shown().data());
  // Hold a steady pace without catching up in a burst after a stall.
  const std::int64_t now = platform().now();
  if (!machine.paced || now - machine.frameSlot > kFrameNanoseconds) {
    machine.frameSlot = now;
    machine.paced = true;
  }
  machine.frameSlot += kFrameNanoseconds;
  waitTill(machine.frameSlot);
}

void setPixel(float x, float y, int colour) {
  const double rx = roundCoordinate(x), ry = roundCoordinate(y);
  if (!onScreen(rx, ry)) return;
  drawing()[static_cast<std::size_t>(ry * kScreenWidth + rx)] = colourOf(colour);
}

void drawLine(float x1f, float y1f, float x2f, float y2f, int colourArg) {
  double x1 = roundCoordinate(x1f), y1 = roundCoordinate(y1f);
  double x2 = roundCoordinate(x2f), y2 = roundCoordinate(y2f);
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
  const std::uint8_t colour = colourOf(colourArg);

  if (y1 == y2) {  // the shot: one row, filled in a single stretch
    if (y1 < 0 || y1 >= kScreenHeight) return;
    const double from = std::max(std::min(x1, x2), 0.0);
    const double to = std::min(std::max(x1, x2), kScreenWidth - 1.0);
    if (from > to) return;
    std::memset(drawing().data() + static_cast<int>(y1) * kScreenWidth + static_cast<int>(from),
                colour, static_cast<std::size_t>(to - from + 1));
    return;
  }
  const bool far = std::fabs(x1) > kLineReach || std::fabs(y1) > kLineReach ||
                   std::fabs(x2) > kLineReach || std::fabs(y2) > kLineReach;
  if (far) {
    if (std::isinf(x1) || std::isinf(y1) || std::isinf(x2) || std::isinf(y2)) {
      // No defined direction towards the screen, or a column at infinity, whose clipping
      // would give NaN.
      if (x1 != x2 || std::isinf(x1)) return;
      y1 = std::clamp(y1, -kLineReach, kLineReach);
      y2 = std::clamp(y2, -kLineReach, kLineReach);
    }
    if (!clipToReach(x1, y1, x2, y2)) return;
  }

  // Bresenham from the first end point to the second, both included.
  int x = static_cast<int>(x1), y = static_cast<int>(y1);
  const int xEnd = static_cast<int>(x2), yEnd = static_cast<int>(y2);
  const int dx = std::abs(xEnd - x), dy = -std::abs(yEnd - y);
  const int sx = x < xEnd ? 1 : -1, sy = y < yEnd ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    plot(x, y, colour);
    if (x == xEnd && y == yEnd) break;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

SpriteImage captureImage(float x1f, float y1f, float x2f, float y2f) {
  SpriteImage image;
  const double x1 = roundCoordinate(x1f), y1 = roundCoordinate(y1f);
  const double x2 = roundCoordinate(x2f), y2 = roundCoordinate(y2f);
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return image;
  const double left = std::max(std::min(x1, x2), 0.0);
  const double right = std::min(std::max(x1, x2), kScreenWidth - 1.0);
  const double top = std::max(std::min(y1, y2), 0.0);
  const double bottom = std::min(std::max(y1, y2), kScreenHeight - 1.0);
  if (left > right || top > bottom) return image;
  image.width = static_cast<int>(right - left) + 1;
  image.height = static_cast<int>(bottom - top) + 1;
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  for (int r = 0; r < image.height; ++r) {
    std::memcpy(
        image.pixels.data() + r * image.width,
        drawing().data() + (static_cast<int>(top) + r) * kScreenWidth + static_cast<int>(left),
        static_cast<std::size_t>(image.width));
  }
  return image;
}

bool putImage(float xf, float yf, const SpriteImage& image) {
  const double x = roundCoordinate(xf), y = roundCoordinate(yf);
  if (image.width <= 0 || image.height <= 0) return false;
  if (!(x >= 0 && y >= 0 && x + image.width - 1 <= kScreenWidth - 1 &&
        y + image.height - 1 <= kScreenHeight - 1)) {
    return false;
  }
  const std::uint8_t* source = image.pixels.data();
  std::uint8_t* target =
      drawing().data() + static_cast<int>(y) * kScreenWidth + static_cast<int>(x);
  for (int r = 0; r < image.height; ++r, source += image.width, target += kScreenWidth) {
    int c = 0;
    for (; c + 8 <= image.width; c += 8) {  // eight pixels at a time
      std::uint64_t pixels, under;
      std::memcpy(&pixels, source + c, 8);
      std::memcpy(&under, target + c, 8);
      under ^= pixels;
      std::memcpy(target + c, &under, 8);
    }
    for (; c < image.width; ++c) target[c] ^= source[c];
  }
  return true;
}

// --- Text -------------------------------------------------------------------------------------

void setTextColour(int colour) {
  machine.colour = colourOf(colour);
}

void locate(int row, int column) {
  machine.row = std::clamp(row, 1, kTextRows);
  machine.column = std::clamp(column, 1, kTextColumns);
}

void printText(std::string_view text) {
  writeItem(text);
}

void printNumber(float v) {
  char text[32];
  const int length = formatNumber(v, text);
  writeItem(std::string_view(text, static_cast<std::size_t>(length)));
}

void endLine() {
  machine.column = 1;
  if (machine.row <= 23) {
    ++machine.row;
    return;
  }
  // Rows 1 to 24 move up one text row; row 25 stays as it is.
  constexpr int rowBytes = 8 * kScreenWidth;
  std::memmove(drawing().data(), drawing().data() + rowBytes, 23 * rowBytes);
  std::memset(drawing().data() + 23 * rowBytes, 0, rowBytes);
  machine.row = 24;
}

int formatNumber(float v, char* out) {
  int n = 0;
  out[n++] = std::signbit(v) && v != 0 ? '-' : ' ';
  const double magnitude = std::fabs(static_cast<double>(v));
  if (std::isnan(v)) {
    n += std::snprintf(out + n, 8, "NaN");
  } else if (std::isinf(v)) {
    n += std::snprintf(out + n, 8, "INF");
  } else if (magnitude < 1e7 && magnitude == std::floor(magnitude)) {
    // Plain digits by hand: the status lines write five numbers a frame, and the formatted
    // print was a large part of a frame's time.
    char digits[8];
    int count = 0;
    auto whole = static_cast<std::uint32_t>(magnitude);
    do {
      digits[count++] = static_cast<char>('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
    while (count > 0) out[n++] = digits[--count];
  } else {
    // Seven significant digits, without trailing zeros, and no zero before the point.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%.7G", magnitude);
    const char* from = digits[0] == '0' && digits[1] == '.' ? digits + 1 : digits;
    const std::size_t length = std::strlen(from);
    std::memcpy(out + n, from, length);
    n += static_cast<int>(length);
  }
  out[n++] = ' ';
  return n;
}

// --- Keyboard ---------------------------------------------------------------------------------

KeyPress pollKey() {
  platform().pumpInput();
  drainKeys();
  if (machine.keyCount == 0) return KeyPress{};
  const KeyPress key = machine.keys[machine.keyHead];
  machine.keyHead = (machine.keyHead + 1) % kKeyBufferSize;
  --machine.keyCount;
  return key;
}

int ticksForSeconds(int seconds) {
  if (seconds <= 0) return 0;
  seconds = std::min(seconds, kLongestKeyWait);
  return 18 * seconds + (seconds + 2) / 5;  // s / 5 to nearest, a remainder of 3 or 4 up
}

void waitForKey(int seconds) {
  drainKeys();  // keys already waiting do not end the wait
  platform().keyWaitBegins();
  const std::uint64_t pressesBefore = machine.presses;
  const std::int64_t deadline =
      platform().now() + static_cast<std::int64_t>(ticksForSeconds(seconds)) * kTickNanoseconds;
  while (machine.presses == pressesBefore && platform().now() < deadline) {
    platform().waitUntil(deadline, Platform::Wake::kAtDeadlineOrKeyPress);
    drainKeys();
  }
}

// --- Timing and chance ------------------------------------------------------------------------

void pauseSixtyFourth() {
  const std::int64_t now = platform().now();
  if (now >= machine.restsEnd) {
    machine.restsEnd = now + kRestNanoseconds;
    return;
  }
  // Wait until the rest ahead of this one is in its last tick, then queue behind it.
  waitTill(machine.restsEnd - kRestTickNanoseconds);
  machine.restsEnd += kRestNanoseconds;
}

float secondsSinceMidnight() {
  const std::int64_t time =
      std::clamp<std::int64_t>(platform().timeOfDay(), 0, kNanosecondsPerDay - 1);
  const std::int64_t hundredths = time / (kNanosecondsPerSecond / 100);
  return static_cast<float>(static_cast<double>(hundredths / 100) +
                            static_cast<double>(hundredths % 100) / 100.0);
}

void seedRandom(double v) {
  // The bit pattern, as std::bit_cast gives it (which the web build's libc++ 13 lacks).
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof v);
  std::memcpy(&bits, &v, sizeof bits);
  const std::uint32_t seed = static_cast<std::uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFF);
  machine.random = (seed << 8) | (machine.random & 0xFF);
}

float randomUnit() {
  machine.random = (machine.random * 16'598'013u + 12'820'163u) & 0xFFFFFFu;
  return static_cast<float>(machine.random) / 16'777'216.0f;
}

void endProgram() {
  machine.restsEnd = 0;
  platform().restoreDisplay();
  machine.displayRestored = true;
  throw ProgramEnd{0};
}

// --- Inspection -------------------------------------------------------------------------------

const std::uint8_t* drawingPage() {
  return drawing().data();
}
const std::uint8_t* shownPage() {
  return shown().data();
}
int cursorRow() {
  return machine.row;
}
int cursorColumn() {
  return machine.column;
}
int textColour() {
  return machine.colour;
}
std::uint32_t randomState() {
  return machine.random;
}

}  // namespace skyvolta
