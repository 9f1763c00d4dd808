#include "frontends/terminal/sixel_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/palette.h"
#include "platform/platform.h"

namespace skyvolta {
namespace {

constexpr int kBandRows = 6;  // a sixel is six pixels high
// Changed rows of cells this close together go in one image: a header and its colours cost
// about as much as a row of cells left as it was.
constexpr int kJoinAcross = 1;

// A run of one sixel character, `count` wide.
void appendRun(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    appendDecimal(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// A channel of a palette colour in sixel's percent, to the nearest.
int percent(std::uint32_t rgb, int shift) {
  return (static_cast<int>((rgb >> shift) & 0xFF) * 100 + 127) / 255;
}

}  // namespace

void SixelPicture::setScreen(const TerminalScreen& screen) {
  screen_ = screen;
  picture_ = pixelPicture(screen, screen.rows - 1, most_);
  columnFrom_ = nearestSources(picture_.width, kScreenWidth);
  rowFrom_ = nearestSources(picture_.height, kScreenHeight);
  widthOf_.assign(kScreenWidth, 0);
  for (const int from : columnFrom_) ++widthOf_[static_cast<std::size_t>(from)];
  valid_ = false;
}

void SixelPicture::band(const std::uint8_t* page, int top, int bottom, std::string& out) const {
  out += "\x1b[";
  appendDecimal(out, picture_.row + top / screen_.cellHeight + 1);
  out += ';';
  appendDecimal(out, picture_.column + 1);
  out += 'H';

  // The colours this band uses, defined in it; each image has registers of its own.
  unsigned used = 0;
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* row = page + rowFrom_[static_cast<std::size_t>(y)] * kScreenWidth;
    for (int x = 0; x < kScreenWidth; ++x) {
      if (widthOf_[static_cast<std::size_t>(x)] > 0) used |= 1u << (row[x] & 15);
    }
  }
  // Pixels one to one, and zero bits left as they are: every pixel is drawn in some colour.
  out += "\x1bP0;1;0q\"1;1;";
  appendDecimal(out, picture_.width);
  out += ';';
  appendDecimal(out, bottom - top);
  for (int c = 0; c < 16; ++c) {
    if ((used & (1u << c)) == 0) continue;
    out += '#';
    appendDecimal(out, c);
    out += ";2;";
    appendDecimal(out, percent(kPalette[static_cast<std::size_t>(c)], 16));
    out += ';';
    appendDecimal(out, percent(kPalette[static_cast<std::size_t>(c)], 8));
    out += ';';
    appendDecimal(out, percent(kPalette[static_cast<std::size_t>(c)], 0));
  }

  std::uint8_t bits[16][kScreenWidth];
  for (int stripe = top; stripe < bottom; stripe += kBandRows) {
    std::memset(bits, 0, sizeof bits);
    unsigned present = 0;
    for (int k = 0; k < kBandRows && stripe + k < bottom; ++k) {
      const std::uint8_t* row =
          page + rowFrom_[static_cast<std::size_t>(stripe + k)] * kScreenWidth;
      for (int x = 0; x < kScreenWidth; ++x) {
        const int c = row[x] & 15;
        bits[c][x] |= static_cast<std::uint8_t>(1 << k);
        if (widthOf_[static_cast<std::size_t>(x)] > 0) present |= 1u << c;
      }
    }
    bool first = true;
    for (int c = 0; c < 16; ++c) {
      if ((present & (1u << c)) == 0) continue;
      if (!first) out += '$';  // back to the left edge for the next colour
      first = false;
      out += '#';
      appendDecimal(out, c);
      // Page columns shown by several picture columns are runs already; empty ones show none.
      char sixel = 0;
      int count = 0;
      for (int x = 0; x < kScreenWidth; ++x) {
        const int width = widthOf_[static_cast<std::size_t>(x)];
        if (width == 0) continue;
        const char next = static_cast<char>(63 + bits[c][x]);
        if (next != sixel && count > 0) {
          appendRun(out, sixel, count);
          count = 0;
        }
        sixel = next;
        count += width;
      }
      if (sixel != '?') appendRun(out, sixel, count);  // nothing drawn at the end needs no run
    }
    if (stripe + kBandRows < bottom) out += '-';
  }
  out += "\x1b\\";
}

void SixelPicture::draw(const std::uint8_t* page, std::string& out) {
  if (picture_.width <= 0 || picture_.height <= 0) return;
  bool changed[kScreenHeight];
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * kScreenWidth;
    changed[y] = !valid_ || std::memcmp(page + at, last_.data() + at, kScreenWidth) != 0;
  }
  const int cell = screen_.cellHeight;
  const int cellRows = (picture_.height + cell - 1) / cell;
  const auto rowChanged = [&](int r) {
    for (int y = r * cell; y < std::min((r + 1) * cell, picture_.height); ++y) {
      if (changed[rowFrom_[static_cast<std::size_t>(y)]]) return true;
    }
    return false;
  };
  for (int r = 0; r < cellRows;) {
    if (!rowChanged(r)) {
      ++r;
      continue;
    }
    int end = r + 1;  // past the last changed row of this image
    for (int next = end; next < cellRows && next <= end + kJoinAcross; ++next) {
      if (rowChanged(next)) end = next + 1;
    }
    band(page, r * cell, std::min(end * cell, picture_.height), out);
    r = end;
  }
  std::memcpy(last_.data(), page, last_.size());
  valid_ = true;
}

}  // namespace skyvolta
