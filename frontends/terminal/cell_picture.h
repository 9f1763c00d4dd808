#pragma once

// The page in a terminal's character cells: each cell shows two pixels one above the other with
// the upper half block, in the 16 exact colours where the terminal has true colour, else in the
// nearest of its 256 or its 16. Where the picture is smaller than the page, a pixel shows the lit
// colour that covers most of the page under it, black only where nothing is lit, so that a line
// one pixel thin stays; and the text of the page's 8 x 8 grid, too small to read in pixels
// there, is written as the terminal's own characters. Pure: what to send comes back as text.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontends/terminal/terminal_picture.h"

namespace skyvolta {

enum class CellColours : std::uint8_t { kTrue, k256, k16 };

// The page's character set as 8 rows of 8 pixels each, the leftmost pixel in the high bit.
using Font = std::array<std::array<std::uint8_t, 8>, 256>;

class CellPicture final : public TerminalPicture {
 public:
  // `font` is the one the page's text is drawn in, kept for the life of the picture; without
  // one, text is shown in pixels at every size.
  explicit CellPicture(CellColours colours, const Font* font = nullptr);

  void setScreen(const TerminalScreen& screen) override;
  void invalidate() override { drawn_.clear(); }
  // Only the cells that changed since the last draw, each run of them after one cursor move.
  void draw(const std::uint8_t* page, std::string& out) override;

  // Where the picture stands on the screen, in columns and half rows.
  Rect picture() const { return picture_; }

  // One cell as drawn: a character in a colour on another colour.
  struct Cell {
    char32_t character = U' ';
    std::uint8_t foreground = 0;
    std::uint8_t background = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  // The cells of the last draw(), row by row.
  const std::vector<Cell>& cells() const { return cells_; }

 private:
  void recognise(const std::uint8_t* page);
  void sample(const std::uint8_t* page);
  void placeText();

  struct Glyph {
    std::uint64_t bits;  // its 64 pixels, row by row from the top left
    char code;
  };

  const Font* font_;
  TerminalScreen screen_;
  CellColours colours_ = CellColours::kTrue;
  Rect picture_;
  bool textAsCharacters_ = false;
  std::vector<int> columnStart_, rowStart_;  // the page pixels under each picture column / row
  std::vector<std::uint8_t> halves_;         // the screen in half cells, row by row
  std::vector<Cell> cells_, drawn_;
  std::vector<Glyph> glyphs_;            // the font's printable characters, by their bits
  std::array<char, 40 * 25> glyphAt_{};  // the character in each text cell, or 0
  std::array<std::uint8_t, 40 * 25> glyphColour_{};
};

}  // namespace skyvolta
