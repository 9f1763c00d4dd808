#pragma once

// What the program asks a terminal at the start, and what it makes of the answers: which
// picture it can show, how many colours its text has, whether it speaks the kitty keyboard
// protocol, and its cells' size in pixels. Asking travels with the terminal's own bytes, so it
// works over SSH, where the environment does not. Pure, apart from the questions' text.

#include <string>
#include <string_view>

#include "frontends/common/command_line.h"
#include "frontends/terminal/cell_picture.h"
#include "frontends/terminal/key_decoder.h"

namespace skyvolta {

// The first questions, in one piece. The device attributes come last: every terminal answers
// them, and in order, so their answer says that every answer has come.
std::string probeQuestions();
// Asked once the first answers have come, of a terminal that is not a multiplexer (which would
// take the kitty graphics query for a title): the graphics, and sixel's largest picture where
// there is sixel; ending on the device attributes again.
std::string graphicsQuestions(bool sixel);

struct TerminalAnswers {
  bool attributes = false;            // the device attributes came: nothing more will
  bool multiplexer = false;           // tmux or screen, between the program and the terminal
  bool sixel = false;                 // they include sixel graphics
  bool kittyGraphics = false;         // the kitty graphics protocol took a test image
  bool kittyKeyboard = false;         // the kitty keyboard protocol answered with its flags
  bool trueColour = false;            // a colour set by its red, green and blue came back as such
  int cellWidth = 0, cellHeight = 0;  // a cell, in pixels
  int areaWidth = 0, areaHeight = 0;  // the text area, in pixels
  int graphicsWidth = 0, graphicsHeight = 0;  // the largest sixel picture
};

// Takes in one answer; anything else is left alone.
void noteAnswer(TerminalAnswers& answers, const TerminalEvent& event);

// The picture to show: the one asked for, else the best the answers allow. Pictures of pixels
// need the cells' size in pixels; without it, cells.
CommandLine::Picture choosePicture(CommandLine::Picture asked, const TerminalAnswers& answers,
                                   bool knowsPixels);

// How many colours the terminal's text has, from the answers and the environment where the
// program runs (COLORTERM, TERM and TMUX, which say nothing over SSH unless passed on).
CellColours chooseColours(const TerminalAnswers& answers, std::string_view colorterm,
                          std::string_view term, bool inTmux);

}  // namespace skyvolta
