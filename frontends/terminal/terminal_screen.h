#pragma once

// What a terminal's screen is, as the pictures need it: its cells, their size in pixels where
// the terminal says, and where in it the page's 4:3 picture goes.

#include <cstdint>
#include <string>
#include <vector>

#include "frontends/common/picture_shape.h"

namespace skyvolta {

struct TerminalScreen {
  int columns = 0;
  int rows = 0;
  // A cell's size in pixels; 0 where the terminal did not say.
  int cellWidth = 0;
  int cellHeight = 0;

  bool knowsPixels() const { return cellWidth > 0 && cellHeight > 0; }
  friend bool operator==(const TerminalScreen&, const TerminalScreen&) = default;
};

// The smallest screen the picture is drawn on; a smaller one shows a line asking for more room.
inline constexpr int kLeastColumns = 40;
inline constexpr int kLeastRows = 12;

// Whether the screen is large enough for a picture.
inline bool roomForPicture(const TerminalScreen& s) {
  return s.columns >= kLeastColumns && s.rows >= kLeastRows;
}

// The line a screen too small for the picture shows, cut to its width.
inline constexpr const char* kTooSmall = "Please make this terminal larger";

// A picture of pixels on the screen: `width` x `height` pixels from the top-left corner of the
// cell at `column`, `row` (counted from 0).
struct PixelPicture {
  int column = 0;
  int row = 0;
  int width = 0;
  int height = 0;
};

// The largest 4:3 picture of pixels on the first `rows` rows of the screen, at most `most`
// (where it is not empty) and centred to the nearest cell.
PixelPicture pixelPicture(const TerminalScreen& screen, int rows, Size most);

// For each of `count` pixels of a picture, the one of `source` pixels nearest under its centre.
std::vector<int> nearestSources(int count, int source);

// Appends a number that is not negative in decimal, as escape sequences take it.
void appendDecimal(std::string& out, int n);

// The largest 4:3 picture on a grid of width x height units, each unit `unitWidth` x
// `unitHeight` in any one length, centred in whole units.
Rect pictureOnGrid(int width, int height, int unitWidth, int unitHeight);

}  // namespace skyvolta
