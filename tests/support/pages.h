#pragma once

// Small helpers shared by the tests: running code on the headless machine and reading the pages
// back as the screen and the text grid lay them out.

#include <cstdint>
#include <functional>
#include <string>

#include "frontends/headless/headless_platform.h"
#include "services/font.h"
#include "services/services.h"

namespace skyvolta::testing {

// Runs `body` as a program on `platform`, after setScreen(); returns the exit status.
inline int runOn(HeadlessPlatform& platform, const std::function<void()>& body) {
  return runProgram(platform, [&] {
    setScreen();
    body();
  });
}

inline std::uint8_t pixel(const std::uint8_t* page, int x, int y) {
  return page[y * kScreenWidth + x];
}

// True when the text cell at (row, column) shows character `code` in `colour` on black.
inline bool cellShows(const std::uint8_t* page, int row, int column, unsigned char code,
                      int colour) {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool lit = (kFont8x8[code][static_cast<std::size_t>(y)] >> (7 - x)) & 1;
      if (pixel(page, (column - 1) * 8 + x, (row - 1) * 8 + y) != (lit ? colour : 0)) return false;
    }
  }
  return true;
}

// True when the cells from (row, column) on show `text` in `colour`.
inline bool rowShows(const std::uint8_t* page, int row, int column, const std::string& text,
                     int colour) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!cellShows(page, row, column + static_cast<int>(i), static_cast<unsigned char>(text[i]),
                   colour)) {
      return false;
    }
  }
  return true;
}

// True when every pixel of the text cell is colour 0.
inline bool cellBlank(const std::uint8_t* page, int row, int column) {
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (pixel(page, (column - 1) * 8 + x, (row - 1) * 8 + y) != 0) return false;
    }
  }
  return true;
}

}  // namespace skyvolta::testing
