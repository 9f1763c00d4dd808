#include "frontends/terminal/cell_picture.h"

#include <algorithm>
#include <limits>

#include "platform/palette.h"
#include "platform/platform.h"

namespace skyvolta {
namespace {

constexpr char32_t kUpperHalf = U'\u2580';
constexpr char32_t kLowerHalf = U'\u2584';
constexpr char32_t kFullBlock = U'\u2588';
// Below this fraction of the page's size, text is too small to read in pixels.
constexpr int kTextInPixelsFrom = 3;  // quarters
constexpr int kGlyph = 8;
constexpr int kTextColumns = 40;
constexpr int kTextRows = 25;

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

int channel(std::uint32_t rgb, int shift) {
  return static_cast<int>((rgb >> shift) & 0xFF);
}

// The index among a 256-colour terminal's fixed colours (the 6 x 6 x 6 cube and the greys; its
// first 16 follow the user's theme) nearest to a palette colour.
int nearest256(std::uint32_t rgb) {
  const auto level = [](int i) { return i == 0 ? 0 : 55 + 40 * i; };
  int best = 16;
  long bestDistance = std::numeric_limits<long>::max();
  for (int index = 16; index < 256; ++index) {
    int r = 0, g = 0, b = 0;
    if (index < 232) {
      const int i = index - 16;
      r = level(i / 36), g = level(i / 6 % 6), b = level(i % 6);
    } else {
      r = g = b = 8 + 10 * (index - 232);
    }
    const long dr = r - channel(rgb, 16), dg = g - channel(rgb, 8), db = b - channel(rgb, 0);
    const long distance = dr * dr + dg * dg + db * db;
    if (distance < bestDistance) bestDistance = distance, best = index;
  }
  return best;
}

// The SGR parameters that set a palette colour as the foreground or the background.
void appendColour(std::string& out, CellColours colours, int colour, bool background) {
  switch (colours) {
    case CellColours::kTrue: {
      out += background ? "48;2;" : "38;2;";
      const std::uint32_t rgb = kPalette[static_cast<std::size_t>(colour)];
      appendDecimal(out, channel(rgb, 16));
      out += ';';
      appendDecimal(out, channel(rgb, 8));
      out += ';';
      appendDecimal(out, channel(rgb, 0));
      break;
    }
    case CellColours::k256: {
      static const std::array<int, 16> kIndex = [] {
        std::array<int, 16> index{};
        for (std::size_t i = 0; i < index.size(); ++i) index[i] = nearest256(kPalette[i]);
        return index;
      }();
      out += background ? "48;5;" : "38;5;";
      appendDecimal(out, kIndex[static_cast<std::size_t>(colour)]);
      break;
    }
    case CellColours::k16: {
      // The PC's colour numbers run blue, green, red; the terminal's red, green, blue.
      static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
      const int base = colour < 8 ? (background ? 40 : 30) : (background ? 100 : 90);
      appendDecimal(out, base + kAnsi[colour & 7]);
      break;
    }
  }
}

}  // namespace

CellPicture::CellPicture(CellColours colours, const Font* font) : font_(font), colours_(colours) {}

void CellPicture::setScreen(const TerminalScreen& screen) {
  screen_ = screen;
  // A half cell is half as tall as a cell; cells are taken to be twice as tall as wide where
  // the terminal does not say.
  const int unitWidth = screen.knowsPixels() ? 2 * screen.cellWidth : 2;
  const int unitHeight = screen.knowsPixels() ? screen.cellHeight : 2;
  picture_ = pictureOnGrid(screen.columns, 2 * screen.rows, unitWidth, unitHeight);
  textAsCharacters_ = font_ != nullptr && picture_.width > 0 &&
                      (4 * picture_.width < kTextInPixelsFrom * kScreenWidth ||
                       4 * picture_.height < kTextInPixelsFrom * kScreenHeight);
  // The page pixels under picture column x are columnStart_[x] to columnStart_[x + 1] - 1, at
  // least one; enlarged, that is the nearest one.
  const auto starts = [](int count, int source) {
    std::vector<int> start(static_cast<std::size_t>(std::max(count, 0)) + 1, source);
    for (int i = 0; i < count; ++i) {
      start[static_cast<std::size_t>(i)] =
          count >= source ? (2 * i + 1) * source / (2 * count)  // the pixel under its centre
                          : static_cast<int>(static_cast<long long>(i) * source / count);
    }
    return start;
  };
  columnStart_ = starts(picture_.width, kScreenWidth);
  rowStart_ = starts(picture_.height, kScreenHeight);
  const std::size_t cellCount =
      static_cast<std::size_t>(std::max(screen.columns, 0)) * std::max(screen.rows, 0);
  halves_.assign(2 * cellCount, 0);
  cells_.assign(cellCount, Cell{});
  drawn_.clear();
}

void CellPicture::sample(const std::uint8_t* page) {
  const int columns = screen_.columns;
  for (int y = 0; y < picture_.height; ++y) {
    const int top = rowStart_[static_cast<std::size_t>(y)];
    const int bottom = std::max(top + 1, rowStart_[static_cast<std::size_t>(y) + 1]);
    std::uint8_t* out =
        halves_.data() + static_cast<std::size_t>(picture_.y + y) * columns + picture_.x;
    for (int x = 0; x < picture_.width; ++x) {
      const int left = columnStart_[static_cast<std::size_t>(x)];
      const int right = std::max(left + 1, columnStart_[static_cast<std::size_t>(x) + 1]);
      if (right - left == 1 && bottom - top == 1) {
        out[x] = page[top * kScreenWidth + left] & 15;
        continue;
      }
      // Any lit pixel lights the box, in the lit colour covering most of it: a line one pixel
      // thin stays at any size. (Text, which that would blur, is written as characters.)
      int count[16] = {};
      for (int py = top; py < bottom; ++py) {
        for (int px = left; px < right; ++px) {
          // The text written as characters is not drawn again in pixels beside them.
          const bool inText =
              textAsCharacters_ &&
              glyphAt_[static_cast<std::size_t>(py / kGlyph * kTextColumns + px / kGlyph)] != 0;
          ++count[inText ? 0 : page[py * kScreenWidth + px] & 15];
        }
      }
      int best = 0;
      for (int c = 1; c < 16; ++c) {
        if (count[c] > 0 && (best == 0 || count[c] > count[best])) best = c;
      }
      out[x] = static_cast<std::uint8_t>(best);
    }
  }
}

void CellPicture::recognise(const std::uint8_t* page) {
  // Which glyph a cell's pattern of lit pixels is: the printable ASCII characters only, as the
  // game writes its words and numbers in them (a block of the banner is better left in pixels).
  if (glyphs_.empty()) {
    for (int code = '!'; code < 0x7F; ++code) {
      std::uint64_t bits = 0;
      for (const std::uint8_t row : (*font_)[static_cast<std::size_t>(code)])
        bits = bits << 8 | row;
      glyphs_.push_back({bits, static_cast<char>(code)});
    }
    std::sort(glyphs_.begin(), glyphs_.end(),
              [](const Glyph& a, const Glyph& b) { return a.bits < b.bits; });
  }
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      std::uint64_t bits = 0;
      int colour = 0;
      bool plain = true;  // one colour on black
      for (int y = 0; y < kGlyph; ++y) {
        const std::uint8_t* p = page + (row * kGlyph + y) * kScreenWidth + column * kGlyph;
        for (int x = 0; x < kGlyph; ++x) {
          const int c = p[x] & 15;
          bits <<= 1;
          if (c == 0) continue;
          plain = plain && (colour == 0 || c == colour);
          colour = c;
          bits |= 1;
        }
      }
      const auto glyph =
          std::lower_bound(glyphs_.begin(), glyphs_.end(), bits,
                           [](const Glyph& g, std::uint64_t b) { return g.bits < b; });
      const bool known = plain && colour != 0 && glyph != glyphs_.end() && glyph->bits == bits;
      const std::size_t at = static_cast<std::size_t>(row * kTextColumns + column);
      glyphAt_[at] = known ? glyph->code : 0;
      glyphColour_[at] = static_cast<std::uint8_t>(colour);
    }
  }
}

void CellPicture::placeText() {
  // The picture's columns and half rows whose page pixels start in each text column and row.
  const auto spans = [](const std::vector<int>& start, int count, int index, int& from, int& to) {
    from = 0;
    while (from < count && start[static_cast<std::size_t>(from)] < kGlyph * index) ++from;
    to = from;
    while (to < count && start[static_cast<std::size_t>(to)] < kGlyph * (index + 1)) ++to;
  };
  const int columns = screen_.columns;
  for (int row = 0; row < kTextRows; ++row) {
    int y0 = 0, y1 = 0;
    spans(rowStart_, picture_.height, row, y0, y1);
    y0 += picture_.y, y1 += picture_.y;
    // The cell row nearest the middle that lies wholly in these half rows.
    int cellRow = (y0 + y1) / 4;
    if (2 * cellRow < y0) ++cellRow;
    if (2 * cellRow + 1 >= y1) continue;
    for (int column = 0; column < kTextColumns; ++column) {
      const std::size_t at = static_cast<std::size_t>(row * kTextColumns + column);
      if (glyphAt_[at] == 0) continue;
      int x0 = 0, x1 = 0;
      spans(columnStart_, picture_.width, column, x0, x1);
      if (x0 == x1) continue;
      cells_[static_cast<std::size_t>(cellRow) * columns + picture_.x + (x0 + x1 - 1) / 2] = {
          static_cast<char32_t>(glyphAt_[at]), glyphColour_[at], 0};
    }
  }
}

void CellPicture::draw(const std::uint8_t* page, std::string& out) {
  const int columns = screen_.columns, rows = screen_.rows;
  if (columns <= 0 || rows <= 0) return;
  std::fill(cells_.begin(), cells_.end(), Cell{});
  if (textAsCharacters_) recognise(page);
  sample(page);
  if (textAsCharacters_) placeText();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      Cell& cell = cells_[static_cast<std::size_t>(r) * columns + c];
      if (cell.character != U' ') continue;  // a character of the page's text
      const std::uint8_t top = halves_[static_cast<std::size_t>(2 * r) * columns + c];
      const std::uint8_t bottom = halves_[static_cast<std::size_t>(2 * r + 1) * columns + c];
      // Bright backgrounds are the ones a 16-colour terminal may lack: a bright colour there is
      // a foreground where it can be.
      const bool few = colours_ == CellColours::k16;
      if (top == bottom) {
        cell = few && top >= 8 ? Cell{kFullBlock, top, top} : Cell{U' ', top, top};
      } else if (few && top < 8 && bottom >= 8) {
        cell = {kLowerHalf, bottom, top};
      } else {
        cell = {kUpperHalf, top, bottom};
      }
    }
  }

  const bool everything = drawn_.size() != cells_.size();
  int atRow = -1, atColumn = -1;  // where the cursor is, when known
  int foreground = -1, background = -1;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      const std::size_t i = static_cast<std::size_t>(r) * columns + c;
      const Cell& cell = cells_[i];
      if (!everything && drawn_[i] == cell) continue;
      if (r != atRow || c != atColumn) {
        out += "\x1b[";
        appendDecimal(out, r + 1);
        out += ';';
        appendDecimal(out, c + 1);
        out += 'H';
      }
      const bool needsForeground = cell.character != U' ' && cell.foreground != foreground;
      if (needsForeground || cell.background != background) {
        out += "\x1b[";
        if (needsForeground) {
          appendColour(out, colours_, cell.foreground, false);
          foreground = cell.foreground;
          if (cell.background != background) out += ';';
        }
        if (cell.background != background) {
          appendColour(out, colours_, cell.background, true);
          background = cell.background;
        }
        out += 'm';
      }
      appendUtf8(out, cell.character);
      atRow = r;
      // The last column keeps the cursor where it is (with wrapping off), so it is not known.
      atColumn = c + 1 < columns ? c + 1 : -1;
    }
  }
  drawn_ = cells_;
}

}  // namespace skyvolta
