// The machine services under any calls at all: the input is a run of operations with arbitrary
// arguments, played as one program on the headless machine. After every operation the machine
// must still be one the screen can show: both pages hold colours 0 to 15 only, the text cursor and
// colour are in range, and the shown page has changed only if the operation was copyPage() (or
// setScreen(), which blacks both pages).

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/headless/headless_platform.h"
#include "fuzz/fuzz_input.h"
#include "services/services.h"

namespace skyvolta {
namespace {

using fuzz::FuzzInput;
using Page = std::array<std::uint8_t, kPageSize>;

void check(bool ok, const char* what) {
  if (!ok) fuzz::fail("services", what);
}

// The values run from 0 without gaps and kOpCount stands last, so a byte taken modulo kOpCount
// always names a real operation: with 22 of them, byte 24 gives 2, kCopyPage. Adding or reordering
// entries changes what an already saved input plays.
enum Op : std::uint8_t {
  kSetScreen,
  kClearPage,
  kCopyPage,
  kSetPixel,
  kDrawLine,
  kCaptureImage,
  kMakeImage,
  kPutImage,
  kSetTextColour,
  kLocate,
  kPrintText,
  kPrintNumber,
  kEndLine,
  kFormatNumber,
  kPress,
  kPollKey,
  kWaitForKey,
  kPause,
  kTimeOfDay,
  kSeedRandom,
  kRandomUnit,
  kEndProgram,
  kOpCount
};

// The colour the services promise to draw for a colour argument.
std::uint8_t drawnColour(int colour) {
  // The low byte is taken first, then capped: 256 gives 0, 20 gives 15, and -1 becomes 255 and
  // then 15.
  const int low = colour & 0xFF;
  return static_cast<std::uint8_t>(std::min(low, 15));
}

bool onlyColours(const std::uint8_t* page) {
  // A bit above the low four in one pixel survives the OR and makes the result at least 16, so one
  // comparison at the end covers the whole page.
  std::uint8_t any = 0;
  for (int i = 0; i < kPageSize; ++i) any |= page[i];
  return any <= 15;
}

bool allBlack(const std::uint8_t* page) {
  return std::all_of(page, page + kPageSize, [](std::uint8_t c) { return c == 0; });
}

// The first byte picks a press of no, one or two characters. In the two-character form both are
// arbitrary, so the first need not be 0.
KeyPress anyPress(FuzzInput& in) {
  switch (in.byte() % 3) {
    case 0:
      return KeyPress::noText();
    case 1:
      return KeyPress::text(static_cast<char>(in.byte()));
    default: {
      KeyPress press;
      press.chars[0] = static_cast<char>(in.byte());
      press.chars[1] = static_cast<char>(in.byte());
      press.size = 2;
      return press;
    }
  }
}

// A whole image of any size up to a little more than the screen, in colours 0 to 15.
SpriteImage anyImage(FuzzInput& in) {
  SpriteImage image;
  // Width and height are drawn apart, up to 339 and 219. One may be 0 while the other is not, a
  // shape captureImage() is not allowed to give but putImage() must still cope with.
  image.width = in.u16() % 340;
  image.height = in.u16() % 220;
  image.pixels.resize(static_cast<std::size_t>(image.width * image.height));
  // One input byte sets the whole pattern, so a large image costs little input. The step fill | 1
  // is odd, so a row of 16 pixels shows all 16 colours: a fill of 2 steps by 3 and gives 2, 5, 8,
  // 11, 14, 1 and so on.
  const std::uint8_t fill = in.byte();
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    image.pixels[i] = static_cast<std::uint8_t>((fill + i * (fill | 1)) & 15);
  }
  return image;
}

// Plays the input as one program. Images and recorded presses last from one operation to the next,
// while the "before" members are retaken ahead of each operation and hold only for its checks. The
// platform and the input are borrowed and must outlive the run.
class Run {
 public:
  Run(HeadlessPlatform& platform, FuzzInput& in) : platform_(platform), in_(in) {}

  void play() {
    // This stands outside the loop so that the first operation's snapshots already show a screen
    // that is set up.
    setScreen();
    // Only the gap between operations is tested, so an operation begun on the last byte still asks
    // the input for its arguments. Each pass takes at least the operation's byte, so the loop
    // comes to an end.
    while (!in_.empty()) {
      // The snapshots must be taken before perform(), as both its own checks and checkMachine()
      // compare against them.
      std::memcpy(shownBefore_.data(), shownPage(), kPageSize);
      std::memcpy(drawingBefore_.data(), drawingPage(), kPageSize);
      presentsBefore_ = platform_.presents();
      const Op op = static_cast<Op>(in_.byte() % kOpCount);
      perform(op);
      checkMachine(op);
    }
  }

 private:
  bool drawingUnchanged() const {
    return std::memcmp(drawingPage(), drawingBefore_.data(), kPageSize) == 0;
  }

  // Checks here what the one operation promises; what holds after all of them is left to
  // checkMachine().
  void perform(Op op) {
    switch (op) {
      case kSetScreen:
        setScreen();
        check(allBlack(drawingPage()) && allBlack(shownPage()), "setScreen left colour on a page");
        check(cursorRow() == 1 && cursorColumn() == 1 && textColour() == 15,
              "setScreen did not reset the text");
        break;
      case kClearPage:
        clearPage();
        check(allBlack(drawingPage()), "clearPage left colour on the drawing page");
        check(cursorRow() == 1 && cursorColumn() == 1, "clearPage did not home the cursor");
        break;
      case kCopyPage: {
        const int row = cursorRow(), column = cursorColumn();
        copyPage();
        // Together with the next two checks this ties three pages to one another: the platform got
        // the shown page, which equals the drawing page, which is as it was before the call.
        check(std::memcmp(shownPage(), drawingPage(), kPageSize) == 0,
              "copyPage did not show the drawing page");
        check(std::memcmp(platform_.lastShown().data(), shownPage(), kPageSize) == 0,
              "the platform was not handed the shown page");
        check(drawingUnchanged(), "copyPage changed the drawing page");
        check(cursorRow() == row && cursorColumn() == column, "copyPage moved the cursor");
        break;
      }
      case kSetPixel: {
        // Arguments are read into variables first, because the order in which a call's own
        // arguments are evaluated is not fixed, and one input must always mean the same call.
        const float x = in_.coordinate(), y = in_.coordinate();
        const int colour = in_.integer();
        setPixel(x, y, colour);
        int changed = 0;
        for (int i = 0; i < kPageSize; ++i) {
          if (drawingPage()[i] != drawingBefore_[static_cast<std::size_t>(i)]) {
            ++changed;
            check(drawingPage()[i] == drawnColour(colour), "setPixel drew the wrong colour");
          }
        }
        // No change at all is fine too: a pixel that already had the colour does not count as
        // changed.
        check(changed <= 1, "setPixel changed more than one pixel");
        break;
      }
      case kDrawLine: {
        const float x1 = in_.coordinate(), y1 = in_.coordinate();
        const float x2 = in_.coordinate(), y2 = in_.coordinate();
        const int colour = in_.integer();
        drawLine(x1, y1, x2, y2, colour);
        for (int i = 0; i < kPageSize; ++i) {
          if (drawingPage()[i] != drawingBefore_[static_cast<std::size_t>(i)]) {
            check(drawingPage()[i] == drawnColour(colour), "drawLine drew the wrong colour");
          }
        }
        break;
      }
      case kCaptureImage: {
        const float x1 = in_.coordinate(), y1 = in_.coordinate();
        const float x2 = in_.coordinate(), y2 = in_.coordinate();
        SpriteImage& image = images_[in_.byte() % images_.size()];
        image = captureImage(x1, y1, x2, y2);
        check(image.width >= 0 && image.width <= kScreenWidth && image.height >= 0 &&
                  image.height <= kScreenHeight,
              "captureImage gave an image larger than the screen");
        check(image.pixels.size() == static_cast<std::size_t>(image.width * image.height),
              "captureImage gave an image whose pixels do not match its size");
        // An image is either 0 by 0 or has both sides above 0.
        check((image.width == 0) == (image.height == 0), "captureImage gave a half-empty image");
        check(std::all_of(image.pixels.begin(), image.pixels.end(), [](auto c) { return c <= 15; }),
              "captureImage gave a colour above 15");
        check(drawingUnchanged(), "captureImage changed the drawing page");
        break;
      }
      case kMakeImage:
        images_[in_.byte() % images_.size()] = anyImage(in_);
        break;
      case kPutImage: {
        const float x = in_.coordinate(), y = in_.coordinate();
        const SpriteImage& image = images_[in_.byte() % images_.size()];
        const bool put = putImage(x, y, image);
        if (!put) {
          check(drawingUnchanged(), "a refused putImage drew");
          break;
        }
        // Accepted: the image lies wholly on the screen, and nothing outside it changed.
        const double left = std::nearbyint(static_cast<double>(x));
        // In the default rounding mode halves go to the even number, so 2.5 counts as 2 and 3.5 as
        // 4.
        const double top = std::nearbyint(static_cast<double>(y));
        // A NaN position fails here as well, since every comparison with NaN is false.
        check(left >= 0 && top >= 0 && left + image.width <= kScreenWidth &&
                  top + image.height <= kScreenHeight,
              "putImage accepted an image not wholly on the screen");
        for (int py = 0; py < kScreenHeight; ++py) {
          for (int px = 0; px < kScreenWidth; ++px) {
            // The far edges are exclusive: an image 20 wide at x 10 covers columns 10 to 29. With
            // a width or height of 0 nothing is inside, so the whole page must be unchanged.
            const bool inside =
                px >= left && px < left + image.width && py >= top && py < top + image.height;
            const std::size_t i = static_cast<std::size_t>(py * kScreenWidth + px);
            if (!inside) check(drawingPage()[i] == drawingBefore_[i], "putImage drew outside");
          }
        }
        break;
      }
      case kSetTextColour: {
        const int colour = in_.integer();
        setTextColour(colour);
        check(textColour() == drawnColour(colour), "setTextColour kept the wrong colour");
        break;
      }
      case kLocate: {
        const int row = in_.integer(), column = in_.integer();
        locate(row, column);
        check(cursorRow() == std::clamp(row, 1, kTextRows) &&
                  cursorColumn() == std::clamp(column, 1, kTextColumns),
              "locate did not clamp to the text grid");
        break;
      }
      case kPrintText: {
        // The first byte only chooses the form: 255 takes a 16-bit length, and otherwise a second
        // byte is the length. Bytes 7, 40 ask for 40 characters; long texts stay rare.
        const std::size_t length = in_.byte() == 255 ? in_.u16() : in_.byte();
        printText(in_.bytes(length));
        break;
      }
      case kPrintNumber:
        printNumber(in_.coordinate());
        break;
      case kEndLine:
        endLine();
        check(cursorColumn() == 1, "endLine left the cursor off column 1");
        break;
      case kFormatNumber:
        checkNumberText(in_.coordinate());
        break;
      case kPress: {
        // One byte gives both the route, by its remainder, and the delay. 9 means three polls from
        // now, 7 means 7 milliseconds from now, and 8 hands the press to a key wait.
        const std::uint8_t when = in_.byte();
        const KeyPress press = anyPress(in_);
        pressed_.push_back(press);
        switch (when % 3) {
          case 0:
            platform_.pressAtPoll(platform_.polls() + when / 3, press);
            break;
          case 1:
            platform_.pressAt(platform_.now() + when * 1'000'000LL, press);
            break;
          default:
            platform_.pressDuringKeyWait(press);
            break;
        }
        break;
      }
      case kPollKey: {
        const KeyPress key = pollKey();
        // Presses are never taken off the list, so this proves where a key text came from, not its
        // order or that it came only once.
        check(key.empty() || std::find(pressed_.begin(), pressed_.end(), key) != pressed_.end(),
              "pollKey gave a key text that was never pressed");
        break;
      }
      case kWaitForKey: {
        const int seconds = in_.integer();
        const std::int64_t before = platform_.now();
        waitForKey(seconds);
        const std::int64_t waited = platform_.now() - before;
        // Only an upper bound, since a key can end the wait early. The count is widened first so
        // the product is worked out in 64 bits.
        check(waited >= 0 && waited <= std::int64_t{ticksForSeconds(seconds)} * kTickNanoseconds,
              "waitForKey waited longer than its ticks");
        break;
      }
      case kPause:
        pauseSixtyFourth();
        break;
      case kTimeOfDay: {
        const float t = secondsSinceMidnight();
        check(t >= 0 && t < 86400, "secondsSinceMidnight out of the day");
        break;
      }
      case kSeedRandom: {
        // Reinterpreting eight raw bytes lets NaN, infinities and the tiniest values reach the
        // seed, which converting an integer would not.
        seedRandom(std::bit_cast<double>(in_.u64()));
        check(randomState() <= 0xFFFFFF, "seedRandom left a state wider than 24 bits");
        break;
      }
      case kRandomUnit: {
        const float r = randomUnit();
        check(r >= 0 && r < 1, "randomUnit outside [0, 1)");
        break;
      }
      case kEndProgram:
        // This does not return, so checkMachine() and the rest of the input are skipped; the
        // status check after runProgram() covers this way out.
        endProgram();
        break;
      // Never chosen, because of the modulo in play().
      case kOpCount:
        break;
    }
  }

  // The number text: a sign place, at most 16 bytes in all, a space at the end, and the value
  // itself to seven significant digits (whole numbers below ten million exactly).
  static void checkNumberText(float v) {
    char out[16];  // exactly the room promised: a longer write is caught by the sanitizer
    const int n = formatNumber(v, out);
    check(n >= 3 && n <= 16, "number text of a bad length");
    // Negative zero must be written with a space, as it equals 0. A NaN with its sign bit set
    // differs from 0 and so needs the minus.
    check(out[0] == (std::signbit(v) && v != 0 ? '-' : ' '), "number text with a wrong sign");
    check(out[n - 1] == ' ', "number text without its trailing space");
    // Drops the sign place and the closing space: " 12 " has n = 4 and leaves "12". The value read
    // back is therefore compared with the magnitude.
    const std::string text(out + 1, static_cast<std::size_t>(n - 2));
    check(text.find_first_not_of("0123456789.E+-NaIF") == std::string::npos,
          "number text with a stray character");
    const double back = std::strtod(text.c_str(), nullptr);
    const double magnitude = std::fabs(static_cast<double>(v));
    if (std::isnan(v)) {
      check(text == "NaN", "NaN not written as NaN");
    } else if (std::isinf(v)) {
      check(text == "INF", "an infinity not written as INF");
    } else if (magnitude < 1e7 && magnitude == std::floor(magnitude)) {
      // Whole numbers below ten million have at most seven digits, so none may be lost.
      check(back == magnitude, "a whole number not written exactly");
    } else {
      // Rounding to seven digits is off by at most half a unit in the last, relatively worst just
      // above a power of ten: 0.0000005 for 1.000000. The small excess in the factor allows for
      // rounding in the check itself.
      check(std::fabs(back - magnitude) <= 5.000001e-7 * magnitude,
            "number text off by more than seven digits allow");
    }
  }

  void checkMachine(Op op) {
    check(onlyColours(drawingPage()), "a colour above 15 on the drawing page");
    check(onlyColours(shownPage()), "a colour above 15 on the shown page");
    check(cursorRow() >= 1 && cursorRow() <= kTextRows, "cursor row out of range");
    // One past the last column is allowed here, though locate() itself stops at kTextColumns.
    check(cursorColumn() >= 1 && cursorColumn() <= kTextColumns + 1, "cursor column out of range");
    check(textColour() >= 0 && textColour() <= 15, "text colour out of range");
    if (op != kCopyPage && op != kSetScreen) {
      check(std::memcmp(shownPage(), shownBefore_.data(), kPageSize) == 0,
            "the shown page changed without copyPage");
    }
    // setScreen() may change the shown page but must not hand it over, so unlike the check above
    // this one excepts copyPage() alone.
    check(platform_.presents() - presentsBefore_ == (op == kCopyPage ? 1 : 0),
          "a page was handed to the platform other than by copyPage");
    // A new operation that may change the drawing page has to be added here, or the check below
    // fails on it.
    const bool draws = op == kSetScreen || op == kClearPage || op == kSetPixel || op == kDrawLine ||
                       op == kPutImage || op == kPrintText || op == kPrintNumber || op == kEndLine;
    if (!draws) check(drawingUnchanged(), "an operation that does not draw changed the page");
  }

  HeadlessPlatform& platform_;
  FuzzInput& in_;
  std::array<SpriteImage, 4> images_;
  std::vector<KeyPress> pressed_;
  int presentsBefore_ = 0;
  Page shownBefore_{};
  Page drawingBefore_{};
};

}  // namespace
}  // namespace skyvolta

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skyvolta;
  // The first four bytes set the clock and the rest are operations. A remainder of 43,200,500
  // starts the machine at 43200.5 seconds, half a second past noon.
  FuzzInput in(data, size);
  // Any time of day to the millisecond.
  HeadlessPlatform platform(static_cast<double>(in.u32() % 86'400'000) / 1000.0);
  // Running out of input and endProgram() both lead back here, and both must give status 0 and a
  // restored display.
  const int status = runProgram(platform, [&] { Run(platform, in).play(); });
  check(status == 0, "the program ended with a status other than 0");
  check(platform.displayRestored(), "the display was not given back");
  return 0;
}
