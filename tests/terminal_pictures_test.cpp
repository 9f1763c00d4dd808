// The terminal's three pictures: for small pages of known colours, the exact bytes or cells each
// one sends, what changes from one picture to the next, and the start-up answers that choose
// between them.

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "frontends/terminal/cell_picture.h"
#include "frontends/terminal/kitty_picture.h"
#include "frontends/terminal/sixel_picture.h"
#include "frontends/terminal/terminal_probe.h"
#include "platform/palette.h"
#include "services/font.h"

namespace skyvolta {
namespace {

using Page = std::array<std::uint8_t, kPageSize>;

// Colours a rectangle whose right and bottom edges are left out: y from 3 to 4 is row 3 alone.
// Nothing is clipped, so the corners must lie within the page, which holds one byte a pixel, row
// after row.
void fill(Page& page, int x0, int y0, int x1, int y1, std::uint8_t colour) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) page[static_cast<std::size_t>(y * kScreenWidth + x)] = colour;
  }
}

// 40 x 12 cells of unknown size: a picture of 32 x 24 half cells from column 4, each showing
// 10 x 8 or 9 page pixels.
constexpr TerminalScreen kSmallest{40, 12, 0, 0};

// The three draws on one picture depend on each other: the first has nothing to compare with and
// sends everything, the second finds the same page, and the third must send the one cell that
// differs. The string is cleared before each further draw so that it holds that draw's bytes
// alone.
TEST(CellPicture, DrawsEveryCellFirstThenOnlyTheCellsThatChanged) {
  struct Case {
    const char* name;
    CellColours colours;
    const char* change;  // the bytes for a yellow block at the top-left of the page
  };
  const Case cases[] = {
      {"true colour", CellColours::kTrue, "\x1b[1;5H\x1b[38;2;255;255;85;48;2;0;0;0m\u2580"},
      {"256 colours", CellColours::k256, "\x1b[1;5H\x1b[38;5;227;48;5;16m\u2580"},
      {"16 colours", CellColours::k16, "\x1b[1;5H\x1b[93;40m\u2580"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CellPicture picture(c.colours);
    picture.setScreen(kSmallest);
    // The height counts half cells, two to a row, so 12 rows give 24. The 32 columns make that
    // 4:3, and (40 - 32) / 2 leaves four columns on each side.
    EXPECT_EQ(picture.picture(), (Rect{4, 0, 32, 24}));
    Page page{};
    std::string out;
    picture.draw(page.data(), out);
    // Every cell, row by row, one colour change in all: the cursor stays put within a row.
    std::string black = c.colours == CellColours::kTrue  ? "\x1b[48;2;0;0;0m"
                        : c.colours == CellColours::k256 ? "\x1b[48;5;16m"
                                                         : "\x1b[40m";
    std::string whole;
    for (int row = 1; row <= kSmallest.rows; ++row) {
      // Terminal rows count from 1. The background is set only in the first row because a colour
      // stays in force when the cursor moves, and blanks need no foreground.
      whole += "\x1b[" + std::to_string(row) + ";1H" + (row == 1 ? black : "");
      whole += std::string(static_cast<std::size_t>(kSmallest.columns), ' ');
    }
    EXPECT_EQ(out, whole);

    out.clear();
    picture.draw(page.data(), out);
    EXPECT_EQ(out, "") << "nothing changed";

    fill(page, 0, 0, 10, 8, 14);  // the page pixels under the top half of the cell at column 4
    out.clear();
    picture.draw(page.data(), out);
    // Page column 0 is the picture's first cell, at column 4 counted from 0 and so 5 for the
    // terminal. The upper half block shows yellow as foreground and the black lower half as
    // background. Among 256 colours, yellow is 16 + 36 * 5 + 6 * 5 + 1 = 227 in the colour cube,
    // and black is 16.
    EXPECT_EQ(out, c.change);
  }
}

// A half cell covers eight or nine page rows but shows one colour, so a line a single row high
// must win over the black around it instead of being skipped or blended away.
TEST(CellPicture, ThinLinesAndBrightBackgroundsStay) {
  CellPicture picture(CellColours::k16);
  picture.setScreen(kSmallest);
  Page page{};
  fill(page, 0, 3, kScreenWidth, 4, 4);      // a red line one pixel thin, as the shot is
  fill(page, 0, 195, kScreenWidth, 200, 9);  // light blue under black at the bottom
  // Half cells 12 and 13 make up cell row 6 and begin at 12 * 200 / 24 = 100; the next begins at
  // 116.67, so rows 100 to 116 fill both.
  fill(page, 0, 100, 10, 117, 12);           // light red in both halves of a cell
  std::string out;
  picture.draw(page.data(), out);
  const auto& cells = picture.cells();
  for (int column = 4; column < 36; ++column) {
    const CellPicture::Cell top = cells[static_cast<std::size_t>(column)];
    EXPECT_EQ(top, (CellPicture::Cell{U'\u2580', 4, 0})) << "column " << column;
    // A 16-colour terminal may lack bright backgrounds: the lower half block takes the colour.
    const CellPicture::Cell bottom = cells[static_cast<std::size_t>(11 * 40 + column)];
    EXPECT_EQ(bottom, (CellPicture::Cell{U'\u2584', 9, 0})) << "column " << column;
  }
  // With one bright colour in both halves, the cell is a full block in the foreground, not a blank
  // on a bright background.
  EXPECT_EQ(cells[6 * 40 + 4], (CellPicture::Cell{U'\u2588', 12, 12}));
  EXPECT_EQ(cells[6 * 40 + 4], (CellPicture::Cell{U'\u2588', 12, 12}));
  EXPECT_EQ(cells[0], (CellPicture::Cell{U' ', 0, 0})) << "the bars are black";
}

TEST(CellPicture, TextTooSmallForPixelsIsWrittenInCharacters) {
  // At 160 x 50 cells a page's text cell is 3 1/3 columns by 2 rows: "Hi" in light grey at the
  // text grid's row 1, column 1 is one character each, the pixels around them black.
  Page page{};
  const char* text = "Hi";
  for (int i = 0; i < 2; ++i) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        // The highest bit of a font row is its leftmost pixel, hence the shift by 7 - x. The
        // letter is cast to unsigned so that it can serve as an index.
        if ((kFont8x8[static_cast<unsigned char>(text[i])][static_cast<std::size_t>(y)] >>
             (7 - x)) &
            1) {
          page[static_cast<std::size_t>(y * kScreenWidth + i * 8 + x)] = 7;
        }
      }
    }
  }
  CellPicture picture(CellColours::kTrue, &kFont8x8);
  picture.setScreen({160, 50, 0, 0});
  std::string out;
  picture.draw(page.data(), out);
  std::string written;
  // Gathers what is not blank in reading order. A half block left beside the letters would add a
  // byte of its own and spoil the comparison with "Hi".
  for (const CellPicture::Cell& cell : picture.cells()) {
    if (cell.character == U' ') {
      EXPECT_EQ(cell.background, 0);
      continue;
    }
    written += static_cast<char>(cell.character);
    EXPECT_EQ(cell.foreground, 7);
  }
  EXPECT_EQ(written, "Hi");
  // The letters land four columns apart, with three blanks between. Blanks show no foreground, so
  // the grey set for H still holds at i and is sent once.
  EXPECT_NE(out.find("\x1b[38;2;170;170;170mH   i"), std::string::npos) << out;

  // Without the font, or large enough for pixels, text is pixels.
  CellPicture pixels(CellColours::kTrue);
  pixels.setScreen({160, 50, 0, 0});
  CellPicture large(CellColours::kTrue, &kFont8x8);
  large.setScreen({320, 100, 0, 0});
  for (CellPicture* p : {&pixels, &large}) {
    out.clear();
    p->draw(page.data(), out);
    // In true colour a blank or an upper half block can show any pair of halves, so any other
    // character here would mean that the font had been matched.
    for (const CellPicture::Cell& cell : p->cells()) {
      EXPECT_TRUE(cell.character == U' ' || cell.character == U'\u2580')
          << static_cast<int>(cell.character);
    }
  }
}

// 40 x 16 cells of 8 x 16 pixels: a sixel picture of 320 x 240 on the first 15 rows.
constexpr TerminalScreen kSixelScreen{40, 16, 8, 16};

TEST(SixelPicture, SendsTheRowsOfCellsThatChangedInTheirColours) {
  SixelPicture picture;
  picture.setScreen(kSixelScreen);
  const PixelPicture at = picture.picture();
  // 40 columns of 8 pixels give 320, and 4:3 makes the height 240, which fits the 256 pixels of
  // the 16 rows.
  EXPECT_EQ(at.width, 320);
  EXPECT_EQ(at.height, 240);
  Page page{};
  std::string out;
  picture.draw(page.data(), out);
  ASSERT_TRUE(out.starts_with("\x1b[1;1H\x1bP0;1;0q\"1;1;320;240#0;2;0;0;0#0!320~-")) << out;
  EXPECT_EQ(out.find("\x1bP", 2), 0u + out.find("\x1bP")) << "one image for the whole page";

  page[0] = 15;  // only the first row of cells changes
  out.clear();
  picture.draw(page.data(), out);
  // A sixel character is 63 plus six bits, the top pixel lowest. "}" is 63 + 62, all but the top
  // pixel, which "@" (63 + 1) then adds in colour 15 after "$" returns to the left edge. The 16
  // pixel rows make bands of 6, 6 and 4, so the last uses "N", 63 + 15, for its four rows.
  EXPECT_EQ(out,
            "\x1b[1;1H\x1bP0;1;0q\"1;1;320;16#0;2;0;0;0#15;2;100;100;100"
            "#0}!319~$#15@-#0!320~-#0!320N\x1b\\");

  // Page row 199 falls in the picture's last pixel row, 239, and 239 / 16 is cell row 14, which
  // the terminal counts as 15. Colours are sent in percent, so 85 of 255 becomes 33.
  page[199 * kScreenWidth + 319] = 9;  // the last row of cells
  out.clear();
  picture.draw(page.data(), out);
  EXPECT_TRUE(out.starts_with("\x1b[15;1H\x1bP0;1;0q\"1;1;320;16#0;2;0;0;0#9;2;33;33;100")) << out;

  out.clear();
  picture.draw(page.data(), out);
  EXPECT_EQ(out, "");
}

TEST(SixelPicture, KeepsToTheLargestPictureTheTerminalTakes) {
  SixelPicture picture({400, 300});
  picture.setScreen({200, 60, 10, 20});
  // The screen is 2000 x 1200 pixels and would hold a picture of 1600 x 1200; the limit passed to
  // the constructor decides instead.
  EXPECT_EQ(picture.picture().width, 400);
  EXPECT_EQ(picture.picture().height, 300);
  EXPECT_EQ(picture.picture().column, (2000 - 400) / 2 / 10);
}

// The base64 of the kitty protocol's chunks, in order, and the keys of the first.
std::string kittyPayload(const std::string& out, std::string& firstKeys) {
  std::string payload;
  for (std::size_t at = out.find("\x1b_G"); at != std::string::npos; at = out.find("\x1b_G", at)) {
    // A delete command has no semicolon, so for one this finds a later command's, or none, and the
    // keys run on past its end. They still contain "a=d", which is what gets the command skipped.
    const std::size_t semicolon = out.find(';', at);
    const std::size_t end = out.find("\x1b\\", at);
    const std::string keys = out.substr(at + 3, semicolon - at - 3);
    if (keys.find("a=d") == std::string::npos) {
      // Kept only while empty, so a caller that reuses the string for another draw has to clear it
      // first.
      if (firstKeys.empty()) firstKeys = keys;
      payload += out.substr(semicolon + 1, end - semicolon - 1);
    }
    at = end;
  }
  return payload;
}

// Each digit adds six bits, and a byte is taken off as soon as eight are there. For "TW", 19 * 64
// + 22 = 1238 holds twelve bits; shifted down by the four left over, it gives 77, "M".
std::string fromBase64(const std::string& text) {
  std::string out;
  int bits = 0, value = 0;
  for (const char c : text) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* at = std::strchr(digits, c);
    if (c == '=' || at == nullptr) break;
    value = value << 6 | static_cast<int>(at - digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

// Reads four bytes, highest first, so 00 00 02 15 in hex is 533. They must all lie within the
// string, and the unsigned cast keeps bytes from 0x80 up from spreading their sign over the rest.
std::uint32_t big32(const std::string& s, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i)
    v = v << 8 | static_cast<unsigned char>(s[at + static_cast<std::size_t>(i)]);
  return v;
}

TEST(KittyPicture, SendsAnIndexedPngOfThePageAtItsSizeAndReplacesIt) {
  KittyPicture picture;
  picture.setScreen({80, 25, 8, 16});  // 640 x 400 pixels: a picture of 533 x 400
  Page page{};
  // The colour changes every seven pixels and shifts by one more every 3200, which is ten page
  // rows. As 320 is no multiple of seven, the stripes also move from row to row, so pixels taken
  // from the wrong place show up as wrong colours.
  for (int i = 0; i < kPageSize; ++i)
    page[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((i / 7 + i / 3200) % 16);
  std::string out;
  picture.draw(page.data(), out);
  ASSERT_TRUE(out.starts_with("\x1b[1;7H")) << out.substr(0, 20);  // (640 - 533) / 2 / 8 = 6
  std::string keys;
  const std::string png = fromBase64(kittyPayload(out, keys));
  // m=1 says that more chunks follow, so the payload has to be joined before it is decoded.
  EXPECT_EQ(keys, "a=T,f=100,q=2,C=1,p=1,i=5310,m=1");
  EXPECT_NE(out.find("\x1b_Ga=d,d=I,i=5311,q=2\x1b\\"), std::string::npos);

  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  std::string idat;
  std::size_t width = 0, height = 0;
  // Past the 8-byte signature, each chunk is a length, a type, the data and a checksum: 12 bytes
  // besides the data, so an empty chunk just fits the condition.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::size_t length = big32(png, at);
    const std::string type = png.substr(at + 4, 4), data = png.substr(at + 8, length);
    // The checksum covers the type and the data but not the length field, hence the start at + 4
    // and the four extra bytes.
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4),
                           static_cast<uInt>(length + 4));
    EXPECT_EQ(big32(png, at + 8 + length), crc) << type;
    if (type == "IHDR") {
      width = big32(data, 0), height = big32(data, 4);
      EXPECT_EQ(data[8], 4) << "bits a pixel";
      EXPECT_EQ(data[9], 3) << "indexed colour";
    } else if (type == "PLTE") {
      ASSERT_EQ(data.size(), 48u);
      // A zero byte in front of the three colour bytes makes a 32-bit number that can be compared
      // with the palette entry.
      for (int c = 0; c < 16; ++c)
        EXPECT_EQ(big32(std::string(1, 0) + data.substr(3 * static_cast<std::size_t>(c), 3), 0),
                  kPalette[static_cast<std::size_t>(c)]);
    } else if (type == "IDAT") {
      // The compressed data may be spread over several chunks but is one zlib stream, so it is
      // unpacked only after all of them are joined.
      idat += data;
    }
    at += 12 + length;
  }
  ASSERT_EQ(width, 533u);
  ASSERT_EQ(height, 400u);
  // A filter byte, then two pixels to a byte rounded up: 1 + 534 / 2 = 268 for a width of 533.
  const std::size_t stride = 1 + (width + 1) / 2;
  std::vector<unsigned char> raw(stride * height);
  // Goes in as the room available and comes back as the bytes written, which the check below needs
  // to catch a picture that is too short.
  uLongf rawSize = static_cast<uLongf>(raw.size());
  ASSERT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(idat.data()),
                       static_cast<uLong>(idat.size())),
            Z_OK);
  ASSERT_EQ(rawSize, raw.size());
  // Each picture pixel is the page pixel nearest under its centre; rows are as they are or "as
  // the row above" (filter 2, all zeros when the same).
  std::vector<unsigned char> previous(stride, 0);
  // Mismatches are counted and reported once, since a wrong scale could otherwise print a failure
  // for nearly each of the 213,200 pixels.
  int wrong = 0;
  for (std::size_t y = 0; y < height; ++y) {
    unsigned char* row = raw.data() + y * stride;
    ASSERT_TRUE(row[0] == 0 || row[0] == 2) << y;
    // Undoes the filter by adding the byte above, modulo 256. The row above must already be
    // restored, which is why each row is copied to previous only after this; the first row has
    // zeros above it.
    if (row[0] == 2)
      for (std::size_t i = 1; i < stride; ++i)
        row[i] = static_cast<unsigned char>(row[i] + previous[i]);
    for (std::size_t x = 0; x < width; ++x) {
      const int shown = (row[1 + x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15;
      // Works in half pixels to stay in integers: x = 532 gives 1065 * 320 / 1066 = 319, the last
      // page column, so the index never leaves the page.
      const std::size_t sx = (2 * x + 1) * kScreenWidth / (2 * width),
                        sy = (2 * y + 1) * kScreenHeight / (2 * height);
      if (shown != page[sy * kScreenWidth + sx]) ++wrong;
    }
    std::copy(row, row + stride, previous.begin());
  }
  EXPECT_EQ(wrong, 0);

  out.clear();
  picture.draw(page.data(), out);
  EXPECT_EQ(out, "") << "the same page again";

  // Flipping the lowest bit is sure to change the pixel's colour, and one changed pixel is enough
  // to have the picture sent again.
  page[0] ^= 1;
  out.clear();
  picture.draw(page.data(), out);
  keys.clear();
  kittyPayload(out, keys);
  EXPECT_EQ(keys, "a=T,f=100,q=2,C=1,p=1,i=5311,m=1") << "the other image, placed over the first";
  EXPECT_NE(out.find("\x1b_Ga=d,d=I,i=5310,q=2\x1b\\"), std::string::npos) << "which then goes";
  // Both images are deleted by number, whichever of the two is showing.
  EXPECT_EQ(picture.farewell(), "\x1b_Ga=d,d=I,i=5310,q=2\x1b\\\x1b_Ga=d,d=I,i=5311,q=2\x1b\\");
}

// The answers are gathered one by one into a TerminalAnswers, and the two choices are then made
// from it and the environment. Kitty needs an OK for image 31; sixel needs a 4 after the first
// attribute as well as known pixel sizes; cells are what remains.
TEST(TerminalProbe, AnswersChooseThePictureAndTheColours) {
  using Picture = CommandLine::Picture;
  using Kind = TerminalEvent::Kind;
  struct Case {
    const char* name;
    std::vector<TerminalEvent> answers;
    bool knowsPixels;
    const char* colorterm;
    const char* term;
    bool tmux;
    Picture picture;
    CellColours colours;
  };
  const TerminalEvent kittyOk{Kind::kGraphicsReply, {}, "i=31;OK"};
  const TerminalEvent sixel{Kind::kDeviceAttributes, {63, 1, 2, 4, 6}, ""};
  const TerminalEvent plain{Kind::kDeviceAttributes, {62, 22}, ""};
  // The colour comes back as it was set in this answer and as a palette number in the next; only
  // the first counts as proof of true colour.
  const TerminalEvent direct{Kind::kStatusString, {}, "1$r0;48:2::1:2:3m"};
  const TerminalEvent nearest{Kind::kStatusString, {}, "1$r0;48;5;16m"};
  const Case cases[] = {
      {"kitty",
       {kittyOk, plain},
       true,
       "",
       "xterm-kitty",
       false,
       Picture::kKitty,
       CellColours::k256},
      {"another image's answer",
       {{Kind::kGraphicsReply, {}, "i=7;OK"}, plain},
       true,
       "",
       "xterm",
       false,
       Picture::kCells,
       CellColours::k256},
      {"kitty graphics refused",
       {{Kind::kGraphicsReply, {}, "i=31;EINVAL:bad"}, sixel},
       true,
       "",
       "xterm",
       false,
       Picture::kSixel,
       CellColours::k256},
      {"sixel", {sixel}, true, "", "xterm", false, Picture::kSixel, CellColours::k256},
      {"the class is not a feature",
       {{Kind::kDeviceAttributes, {4, 6}, ""}},
       true,
       "",
       "",
       false,
       Picture::kCells,
       CellColours::k256},
      {"sixel without pixel sizes",
       {sixel},
       false,
       "",
       "xterm",
       false,
       Picture::kCells,
       CellColours::k256},
      {"true colour read back",
       {plain, direct},
       false,
       "",
       "xterm",
       false,
       Picture::kCells,
       CellColours::kTrue},
      {"256 colours read back",
       {plain, nearest},
       false,
       "",
       "xterm-256color",
       false,
       Picture::kCells,
       CellColours::k256},
      {"COLORTERM",
       {plain},
       false,
       "truecolor",
       "xterm",
       false,
       Picture::kCells,
       CellColours::kTrue},
      {"tmux", {plain}, false, "", "screen", true, Picture::kCells, CellColours::kTrue},
      {"tmux says so",
       {{Kind::kTerminalType, {84, 0, 0}, ""}, plain},
       false,
       "",
       "screen",
       false,
       Picture::kCells,
       CellColours::k256},
      {"the Linux console", {plain}, false, "", "linux", false, Picture::kCells, CellColours::k16},
      {"no answer at all", {}, false, "", "", false, Picture::kCells, CellColours::k256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalAnswers answers;
    for (const TerminalEvent& e : c.answers) noteAnswer(answers, e);
    EXPECT_EQ(choosePicture(Picture::kAsk, answers, c.knowsPixels), c.picture);
    EXPECT_EQ(chooseColours(answers, c.colorterm, c.term, c.tmux), c.colours);
    EXPECT_EQ(choosePicture(Picture::kSixel, answers, c.knowsPixels), Picture::kSixel)
        << "a picture asked for is the one shown";
    // Matched by the row's name, so renaming that row breaks this check. The plain "tmux" row sets
    // only the flag from the environment, which gives true colour but does not mark the answers as
    // coming from a multiplexer.
    EXPECT_EQ(answers.multiplexer, std::string(c.name) == "tmux says so");
  }
}

}  // namespace
}  // namespace skyvolta
