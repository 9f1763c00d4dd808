#include "frontends/terminal/terminal_probe.h"

#include <algorithm>

namespace skyvolta {
namespace {

// The test image's id, so that its answer is known for ours.
constexpr std::string_view kProbeImage = "i=31";

bool contains(std::string_view s, std::string_view part) {
  return s.find(part) != std::string_view::npos;
}

int at(const std::vector<int>& n, std::size_t i) {
  return i < n.size() ? std::max(n[i], 0) : 0;
}

}  // namespace

std::string probeQuestions() {
  std::string q;
  q += "\x1b[?u";           // the kitty keyboard protocol's flags
  q += "\x1b[16t\x1b[14t";  // a cell's and the text area's pixels
  // A colour by its red, green and blue, read back: a terminal without true colour gives the
  // nearest of its own instead.
  q += "\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[m";
  q += "\x1b[>c";  // what terminal it is
  q += "\x1b[c";   // the device attributes
  return q;
}

std::string graphicsQuestions(bool sixel) {
  std::string q = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";  // a 1 x 1 image to try
  if (sixel) q += "\x1b[?2;1S";                                  // the largest sixel picture
  q += "\x1b[c";
  return q;
}

void noteAnswer(TerminalAnswers& a, const TerminalEvent& e) {
  using Kind = TerminalEvent::Kind;
  switch (e.kind) {
    case Kind::kDeviceAttributes:
      a.attributes = true;
      // The first number is the terminal's class; the others are what it can do.
      a.sixel = std::find(e.numbers.begin() + (e.numbers.empty() ? 0 : 1), e.numbers.end(), 4) !=
                e.numbers.end();
      break;
    case Kind::kGraphicsReply:
      if (contains(e.text, kProbeImage) && contains(e.text, ";OK")) a.kittyGraphics = true;
      break;
    case Kind::kKeyboardFlags:
      a.kittyKeyboard = true;
      break;
    case Kind::kWindowReport:
      if (at(e.numbers, 0) == 6) a.cellHeight = at(e.numbers, 1), a.cellWidth = at(e.numbers, 2);
      if (at(e.numbers, 0) == 4) a.areaHeight = at(e.numbers, 1), a.areaWidth = at(e.numbers, 2);
      break;
    case Kind::kGraphicsGeometry:
      if (at(e.numbers, 0) == 2 && e.numbers.size() >= 4 && at(e.numbers, 1) == 0) {
        a.graphicsWidth = at(e.numbers, 2), a.graphicsHeight = at(e.numbers, 3);
      }
      break;
    case Kind::kTerminalType:
      // 84 and 83 are tmux's and screen's 'T' and 'S'.
      if (at(e.numbers, 0) == 84 || at(e.numbers, 0) == 83) a.multiplexer = true;
      break;
    case Kind::kStatusString:
      // "1$r" and the colour as set: 48;2;1;2;3, or 48:2::1:2:3 with the colour space left out.
      if (e.text.starts_with("1$r") &&
          (contains(e.text, "2;1;2;3") || contains(e.text, ":1:2:3"))) {
        a.trueColour = true;
      }
      break;
    default:
      break;
  }
}

CommandLine::Picture choosePicture(CommandLine::Picture asked, const TerminalAnswers& a,
                                   bool knowsPixels) {
  using Picture = CommandLine::Picture;
  if (asked != Picture::kAsk) return asked;
  if (!knowsPixels) return Picture::kCells;
  if (a.kittyGraphics) return Picture::kKitty;
  if (a.sixel) return Picture::kSixel;
  return Picture::kCells;
}

CellColours chooseColours(const TerminalAnswers& a, std::string_view colorterm,
                          std::string_view term, bool inTmux) {
  if (a.trueColour || colorterm == "truecolor" || colorterm == "24bit" ||
      contains(term, "direct") || inTmux) {
    // tmux keeps true colour and passes on what the terminal it runs in can show.
    return CellColours::kTrue;
  }
  if (contains(term, "256")) return CellColours::k256;
  for (const std::string_view few : {"linux", "vt100", "vt220", "ansi", "cons25", "dumb"}) {
    if (term == few || term.starts_with(std::string(few) + "-")) return CellColours::k16;
  }
  return CellColours::k256;  // what nearly every terminal emulator has
}

}  // namespace skyvolta
