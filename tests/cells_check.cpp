// The terminal end-to-end test's eyes on a text screen: reads what `tmux capture-pane -p -e -N`
// printed of a COLUMNS x ROWS pane, cell by cell with its colours, and compares it with the
// pages the headless machine draws.
//   cells_check title COLUMNS ROWS   exit 0 when the pane shows the title page: every cell over
//                                    one colour of the page shows that exact colour, the rest
//                                    black, and the title's words are there in their colours
//   cells_check jet COLUMNS ROWS     prints the half row where the jet's top is shown

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "frontends/headless/headless_platform.h"
#include "frontends/terminal/terminal_screen.h"
#include "game/game.h"
#include "platform/palette.h"

namespace {

using skyvolta::kPalette;
using skyvolta::kScreenHeight;
using skyvolta::kScreenWidth;

constexpr std::uint32_t kUnset = 0xFFFFFFFF;  // the terminal's own colour

struct Cell {
  char32_t character = U' ';
  std::uint32_t foreground = kUnset, background = kUnset;
};

// The pane as cells: characters decoded from UTF-8, colours from the SGR sequences before them.
std::vector<std::vector<Cell>> readPane(const std::string& text) {
  std::vector<std::vector<Cell>> rows(1);
  std::uint32_t fg = kUnset, bg = kUnset;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    if (b == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {
      std::size_t end = i + 2;
      while (end < text.size() && (text[end] < 0x40 || text[end] > 0x7E)) ++end;
      if (end < text.size() && text[end] == 'm') {
        std::vector<int> p;
        int n = 0;
        bool any = false;
        for (std::size_t k = i + 2; k <= end; ++k) {
          if (text[k] >= '0' && text[k] <= '9') {
            n = n * 10 + (text[k] - '0');
            any = true;
          } else {
            p.push_back(any ? n : 0);
            n = 0;
            any = false;
          }
        }
        for (std::size_t k = 0; k < p.size(); ++k) {
          const bool foreground = p[k] == 38, background = p[k] == 48;
          if ((foreground || background) && k + 4 < p.size() && p[k + 1] == 2) {
            const std::uint32_t rgb =
                static_cast<std::uint32_t>(p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4]);
            (foreground ? fg : bg) = rgb;
            k += 4;
          } else if (p[k] == 0) {
            fg = bg = kUnset;
          } else if (p[k] == 39) {
            fg = kUnset;
          } else if (p[k] == 49) {
            bg = kUnset;
          }
        }
      }
      i = end + 1;
      continue;
    }
    char32_t cp = b;
    std::size_t length = 1;
    if (b >= 0xF0) {
      cp = b & 0x07, length = 4;
    } else if (b >= 0xE0) {
      cp = b & 0x0F, length = 3;
    } else if (b >= 0xC0) {
      cp = b & 0x1F, length = 2;
    }
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
      cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    rows.back().push_back({cp, fg, bg});
    i += length;
  }
  return rows;
}

// The page the game shows while it waits on its title.
skyvolta::HeadlessPlatform::Page titlePage() {
  skyvolta::HeadlessPlatform platform;
  skyvolta::HeadlessPlatform::Page title{};
  platform.onPresent([&](const skyvolta::HeadlessPlatform::Page& page) {
    if (platform.polls() == 0) title = page;
  });
  platform.pressDuringKeyWait(skyvolta::KeyPress::text('q'));
  skyvolta::runProgram(platform, skyvolta::runGame);
  return title;
}

struct Pane {
  int columns = 0, rows = 0;
  std::vector<std::vector<Cell>> cells;
  skyvolta::Rect picture;  // in columns and half rows

  const Cell& at(int row, int column) const {
    static const Cell kNone;
    if (row >= static_cast<int>(cells.size())) return kNone;
    const auto& r = cells[static_cast<std::size_t>(row)];
    return column < static_cast<int>(r.size()) ? r[static_cast<std::size_t>(column)] : kNone;
  }
  // The colour shown in a half row of a cell; kUnset for a character of text.
  std::uint32_t half(int halfRow, int column) const {
    const Cell& c = at(halfRow / 2, column);
    const bool top = halfRow % 2 == 0;
    switch (c.character) {
      case U' ':
        return c.background;
      case U'\u2580':
        return top ? c.foreground : c.background;
      case U'\u2584':
        return top ? c.background : c.foreground;
      case U'\u2588':
        return c.foreground;
      default:
        return kUnset;
    }
  }
  // The page pixels under a half row and a column of the picture.
  void box(int x, int y, int& x0, int& x1, int& y0, int& y1) const {
    x0 = x * kScreenWidth / picture.width,
    x1 = std::max(x0 + 1, (x + 1) * kScreenWidth / picture.width);
    y0 = y * kScreenHeight / picture.height;
    y1 = std::max(y0 + 1, (y + 1) * kScreenHeight / picture.height);
  }
};

// Whether the page's 8 x 8 text cell is all one colour.
bool uniform(const skyvolta::HeadlessPlatform::Page& page, int column, int row) {
  const std::uint8_t first = page[static_cast<std::size_t>(row * 8 * kScreenWidth + column * 8)];
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (page[static_cast<std::size_t>((row * 8 + y) * kScreenWidth + column * 8 + x)] != first) {
        return false;
      }
    }
  }
  return true;
}

int checkTitle(const Pane& pane) {
  const auto page = titlePage();
  int checked = 0, lit = 0, wrong = 0;
  for (int y = 0; y < 2 * pane.rows; ++y) {
    for (int x = 0; x < pane.columns; ++x) {
      const std::uint32_t shown = pane.half(y, x);
      if (shown == kUnset) continue;  // text, checked below
      const int px = x - pane.picture.x, py = y - pane.picture.y;
      int colour = 0;
      if (px >= 0 && py >= 0 && px < pane.picture.width && py < pane.picture.height) {
        int x0, x1, y0, y1;
        pane.box(px, py, x0, x1, y0, y1);
        // Smaller than the page, text is written as characters: the 8 x 8 cells of the page
        // that hold a glyph are checked as words below, not as pixels.
        bool flat = true;
        for (int cy = y0 / 8; cy <= (y1 - 1) / 8; ++cy) {
          for (int cx = x0 / 8; cx <= (x1 - 1) / 8; ++cx) flat = flat && uniform(page, cx, cy);
        }
        colour = page[static_cast<std::size_t>(y0 * kScreenWidth + x0)];
        for (int sy = y0; sy < y1; ++sy) {
          for (int sx = x0; sx < x1; ++sx) {
            flat = flat && page[static_cast<std::size_t>(sy * kScreenWidth + sx)] == colour;
          }
        }
        if (!flat) continue;
      }
      ++checked;
      if (colour != 0) ++lit;
      if (shown != kPalette[static_cast<std::size_t>(colour)]) {
        if (wrong < 5) {
          std::fprintf(stderr, "half row %d, column %d: %06x, wanted colour %d\n", y, x, shown,
                       colour);
        }
        ++wrong;
      }
    }
  }
  // The title's words, each on a row of its own, in red and in light grey.
  struct Words {
    const char* text;
    int colour;
  };
  const Words words[] = {{"Skyvolta", 4},
                         {"ByCorvaneTellimark", 4},
                         {"June25,2002", 4},
                         {"Usethenumpadtomove,", 7},
                         {"andEntertoshoot.", 7}};
  std::size_t next = 0;
  for (int r = 0; r < pane.rows && next < std::size(words); ++r) {
    std::u32string line;
    bool rightColour = true;
    for (int c = 0; c < pane.columns; ++c) {
      const Cell& cell = pane.at(r, c);
      if (pane.half(2 * r, c) != kUnset) continue;
      line += cell.character;
      rightColour =
          rightColour && cell.foreground == kPalette[static_cast<std::size_t>(words[next].colour)];
    }
    std::u32string want;
    for (const char* p = words[next].text; *p != 0; ++p) want += static_cast<char32_t>(*p);
    if (line.empty()) continue;
    if (line != want || !rightColour) {
      std::string got;
      for (const char32_t c : line) got += c < 0x80 ? static_cast<char>(c) : '?';
      std::fprintf(stderr, "row %d reads '%s'%s, wanted '%s'\n", r + 1, got.c_str(),
                   rightColour ? "" : " in other colours", words[next].text);
      ++wrong;
    }
    ++next;
  }
  if (next < std::size(words)) {
    std::fprintf(stderr, "the words from '%s' on are missing\n", words[next].text);
    ++wrong;
  }
  std::fprintf(
      stderr, "pane %dx%d, picture %dx%d at (%d, %d) in half cells: %d checked, %d lit, %d wrong\n",
      pane.columns, pane.rows, pane.picture.width, pane.picture.height, pane.picture.x,
      pane.picture.y, checked, lit, wrong);
  return wrong == 0 && lit > 500 ? 0 : 1;
}

// The first half row with anything lit over the jet's columns, between the status lines.
int jetTop(const Pane& pane) {
  for (int y = pane.picture.y; y < pane.picture.y + pane.picture.height; ++y) {
    for (int x = pane.picture.x; x < pane.picture.x + pane.picture.width; ++x) {
      int x0, x1, y0, y1;
      pane.box(x - pane.picture.x, y - pane.picture.y, x0, x1, y0, y1);
      if (x0 < 10 || x1 > 28 || y0 < 8 || y1 > 22 * 8) continue;
      const std::uint32_t shown = pane.half(y, x);
      if (shown != kUnset && shown != 0) return y;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: cells_check title|jet COLUMNS ROWS < capture\n");
    return 2;
  }
  Pane pane;
  pane.columns = std::atoi(argv[2]);
  pane.rows = std::atoi(argv[3]);
  const std::string text((std::istreambuf_iterator<char>(std::cin)),
                         std::istreambuf_iterator<char>());
  pane.cells = readPane(text);
  // tmux does not tell a program its cells' size in pixels: they are taken as twice as tall as
  // wide, which makes a half cell square.
  pane.picture = skyvolta::pictureOnGrid(pane.columns, 2 * pane.rows, 2, 2);
  const std::string command = argv[1];
  if (command == "title") return checkTitle(pane);
  if (command == "jet") {
    std::printf("%d\n", jetTop(pane));
    return 0;
  }
  return 2;
}
