#pragma once

// Scaling the page to its picture on the processor, for machines where the graphics card would
// be emulated in software anyway. It gives the look of the card's two steps: each page pixel
// enlarged by whole numbers, nearest-neighbour, then smoothly to the picture's size; so only the
// output pixels on a boundary between two page pixels mix their colours.

#include <cstdint>
#include <vector>

#include "frontends/common/picture_shape.h"

namespace skyvolta {

// What one output column (or row) shows: source pixel `first`, mixed with `weight` 256ths of the
// next one. A weight of 0 is `first` alone.
struct Tap {
  int first = 0;
  int weight = 0;
  friend bool operator==(const Tap&, const Tap&) = default;
};

// The taps of `target` output pixels in one direction, for `source` pixels enlarged `step` times
// and then smoothly to `target`, sampling at pixel centres and clamping at the ends as the card's
// linear filter does.
std::vector<Tap> smoothTaps(int source, int step, int target);

// Pixels are 0xFFRRGGBB; `pitch` is in pixels.
class PictureScaler {
 public:
  explicit PictureScaler(Size source) : source_(source) {}

  // The output's size, the picture in it and the whole-number step (see prescale()). The next
  // draw() redraws everything, whatever it is told changed.
  void setShape(Size output, Rect picture, Size step);

  // Draws the part of the picture that `changed` (in source pixels) reaches, from the source's
  // pixels, and returns that part in output pixels (empty when there is none).
  Rect draw(const std::uint32_t* source, Rect changed, std::uint32_t* out, int pitch);

  // Paints the output outside the picture black.
  void drawBars(std::uint32_t* out, int pitch) const;

 private:
  Size source_;
  Size output_;
  Rect picture_;
  std::vector<Tap> columns_, rows_;
  std::vector<std::uint32_t> wide_;  // each source row, already scaled across
  bool whole_ = true;                // the next draw must redraw everything
};

}  // namespace skyvolta
