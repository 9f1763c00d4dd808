// The terminal's key decoder: byte sequences, as they arrive in reads over time, and the key
// presses and other events they give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/terminal/key_decoder.h"

namespace skyvolta {
namespace {

// Feeds timed byte reads to the terminal's key decoder and compares what comes out, written as
// short strings, with tables of expected text. decoded() is the path shared by both tests: a new
// decoder takes each read with its arrival time, its queue of presses is emptied after each one,
// and a last settle lets a waiting Esc run out of time. Presses and events land in separate
// strings, so the order between a press and an event is not compared. Times are written in
// milliseconds and multiplied by a million here, which makes the decoder's clock count
// nanoseconds.
constexpr std::int64_t kMs = 1'000'000;

struct Read {
  std::string bytes;
  int ms;  // when they arrive
};

// Presses as "13", "0.113" for an extended key, "-" for a press without text; events by name.
std::string shown(const KeyPress& p) {
  // The dash keeps a press without text apart from no press at all: two such presses read "- -",
  // while silence reads as an empty string.
  if (p.empty()) return "-";
  // The cast matters for code page characters above 127: where char is signed, 130 would otherwise
  // be printed as -126.
  std::string s = std::to_string(static_cast<unsigned char>(p.chars[0]));
  if (p.size == 2) s += "." + std::to_string(static_cast<unsigned char>(p.chars[1]));
  return s;
}

std::string shown(const TerminalEvent& e) {
  // Indexed by the numeric value of the event's kind, so the order here must follow the
  // enumerators, and a kind added there needs its name at the same place here.
  static const char* const kNames[] = {"interrupt", "suspend",  "attributes", "keyboard", "window",
                                       "geometry",  "graphics", "status",     "type"};
  std::string s = kNames[static_cast<int>(e.kind)];
  for (const int n : e.numbers) s += ":" + std::to_string(n);
  if (!e.text.empty()) s += "=" + e.text;
  return s;
}

// Feeds the reads, then lets `lastMs` pass, and says what came out in order, presses and events
// each in their own list.
std::pair<std::string, std::string> decoded(const std::vector<Read>& reads, int lastMs) {
  KeyDecoder decoder;
  PendingKeys keys;
  std::vector<TerminalEvent> events;
  std::string presses;
  // Takes presses until the queue has none left and joins them with single spaces. It runs after
  // each read, so presses do not gather in the queue from one read to the next.
  const auto drain = [&] {
    KeyPress p;
    while (keys.take(p)) presses += (presses.empty() ? "" : " ") + shown(p);
  };
  for (const Read& r : reads) {
    decoder.feed(r.bytes, r.ms * kMs, keys, events);
    drain();
  }
  // lastMs is a moment on the same clock as the reads, not a wait counted from the last one: an
  // Esc read at 0 with lastMs 99 has waited 99 ms. Settling is given no event list, so only
  // presses can come out of it.
  decoder.settle(lastMs * kMs, keys);
  drain();
  std::string said;
  for (const TerminalEvent& e : events) said += (said.empty() ? "" : " ") + shown(e);
  return {presses, said};
}

// The rows fix the grace at 100 ms, counted from the Esc: an Esc at 0 is still held at 99 and
// given as 27 at 100. With reads at 0, 60 and 120 the sequence has already been dropped when "A"
// comes, so "A" is typed as 65; a grace counted from the latest byte would have made it the up
// arrow, 56.
TEST(TerminalKeys, BytesGiveTheWindowsKeyText) {
  struct Case {
    const char* name;
    std::vector<Read> reads;
    int lastMs;
    const char* presses;
    // Empty unless a row says otherwise, so a row about keys also checks that no event was
    // reported.
    const char* events = "";
  };
  // A string object rather than a literal, so that it can be joined with +. It also ends the hex
  // escape: written in one literal, "\x1b1" would take the 1 as a further hex digit.
  const std::string esc = "\x1b";
  // In the key sequences the modifier number is one more than a sum of bits: Shift 1, Alt 2, Ctrl
  // 4, Num Lock 128. So 3 is Alt, 5 is Ctrl and 129 is Num Lock alone; after a colon, 2 marks a
  // repeat and 3 a release. The row with a zero byte gives its length, because a string built from
  // a plain literal would stop at that byte.
  const Case cases[] = {
      // Characters and control keys.
      {"printable", {{"q8 5", 0}}, 0, "113 56 32 53"},
      {"Enter as CR and as LF", {{"\r\n", 0}}, 0, "13 13"},
      {"Tab", {{"\t", 0}}, 0, "9"},
      {"Backspace as DEL and as BS", {{"\x7f\x08", 0}}, 0, "8 8"},
      {"Ctrl+letters", {{"\x01\x11\x19", 0}}, 0, "1 17 25"},
      {"Ctrl+C ends, Ctrl+Z suspends", {{"\x03\x1a", 0}}, 0, "", "interrupt suspend"},
      {"Ctrl+Space and Ctrl+backslash type nothing", {{std::string("\0\x1c", 2), 0}}, 0, "- -"},
      {"UTF-8 in code page 437", {{"\xc3\xa9\xe2\x96\x88", 0}}, 0, "130 219"},
      {"a character the code page lacks", {{"\xe2\x82\xac", 0}}, 0, "-"},
      {"UTF-8 split across reads", {{"\xc3", 0}, {"\xa9", 5}}, 5, "130"},
      {"stray and overlong UTF-8 bytes are dropped",
       {{"\x80\xff\xc0\xaf"
         "a",
         0}},
       0,
       "97"},
      {"a lead byte cut short", {{"\xe2\x96q", 0}}, 0, "113"},
      // Esc alone, and Esc that begins something.
      {"Esc alone after the grace", {{esc, 0}}, 100, "27"},
      {"Esc waits within the grace", {{esc, 0}}, 99, ""},
      {"Esc, then a sequence: the Esc was alone", {{esc, 0}, {"\x1b[A", 50}}, 50, "27 56"},
      {"Esc Esc", {{esc + esc, 0}}, 100, "27 27"},
      {"Esc then a key after the grace", {{esc, 0}, {"q", 150}}, 150, "27 113"},
      {"Alt+q", {{esc + "q", 0}}, 0, "0.16"},
      {"Alt+Shift+Q", {{esc + "Q", 0}}, 0, "0.16"},
      {"Alt+1 and Alt+0", {{esc + "1" + esc + "0", 0}}, 0, "0.120 0.129"},
      {"Alt+punctuation", {{esc + ",", 0}}, 0, "-"},
      {"Alt+Enter is Enter: no full screen here", {{esc + "\r", 0}}, 0, "13"},
      {"Alt+[ after the grace", {{esc + "[", 0}}, 100, "-"},
      {"Esc and [ split, then the rest in time", {{esc, 0}, {"[", 40}, {"B", 80}}, 80, "53"},
      {"the grace runs from the Esc", {{esc, 0}, {"[1;5", 60}, {"A", 120}}, 120, "65"},
      // CSI and SS3 keys.
      {"arrows up and down are 8 and 5", {{"\x1b[A\x1b[B\x1bOA\x1bOB", 0}}, 0, "56 53 56 53"},
      {"left, right, Home, End",
       {{"\x1b[D\x1b[C\x1b[H\x1b[F\x1bOH\x1bOF", 0}},
       0,
       "0.75 0.77 0.71 0.79 0.71 0.79"},
      {"the grey keys",
       {{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~\x1b[7~\x1b[8~", 0}},
       0,
       "0.82 0.83 0.73 0.81 0.71 0.79 0.71 0.79"},
      {"F1-F4 in SS3 form", {{"\x1bOP\x1bOQ\x1bOR\x1bOS", 0}}, 0, "0.59 0.60 0.61 0.62"},
      {"F5-F12",
       {{"\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~", 0}},
       0,
       "0.63 0.64 0.68 0.133 0.134"},
      {"Alt+F10 quits", {{"\x1b[21;3~", 0}}, 0, "0.113"},
      {"Shift, Ctrl and Alt with F1", {{"\x1b[1;2P\x1b[1;5P\x1b[1;3P", 0}}, 0, "0.84 0.94 0.104"},
      {"Ctrl+F12, Alt+F11", {{"\x1b[24;5~\x1b[23;3~", 0}}, 0, "0.138 0.139"},
      {"modified arrows are still the arrows", {{"\x1b[1;5A\x1b[1;2D", 0}}, 0, "56 0.75"},
      {"the Linux console's F1 and F5", {{"\x1b[[A\x1b[[E", 0}}, 0, "0.59 0.63"},
      {"Shift+Tab is Tab", {{"\x1b[Z", 0}}, 0, "9"},
      {"the keypad's middle key", {{"\x1b[E", 0}}, 0, "53"},
      {"the keypad in application mode", {{"\x1bOM\x1bOx\x1bOu", 0}}, 0, "13 56 53"},
      {"a key the PC lacks (F13)", {{"\x1b[25~", 0}}, 0, "-"},
      // Unknown and broken sequences leave the next key alone.
      {"unknown CSI", {{"\x1b[99~\x1b[5x\x1b[1 q5", 0}}, 0, "53"},
      {"unknown SS3", {{"\x1bOz8", 0}}, 0, "56"},
      {"a CSI broken by a control byte", {{"\x1b[12\x01", 0}}, 0, "1"},
      {"a CSI broken by an Esc", {{"\x1b[1;\x1b[B", 0}}, 0, "53"},
      {"a CSI cut off by the grace", {{"\x1b[1;5", 0}, {"A", 200}}, 200, "65"},
      {"an SS3 broken by a control byte", {{"\x1bO\r", 0}}, 0, "13"},
      {"a mouse report is not ours", {{"\x1b[<0;10;5M5", 0}}, 0, "53"},
      {"a never-ending string is dropped by the grace", {{"\x1bPqzzz", 0}, {"8", 300}}, 300, "56"},
      {"a string broken by an Esc", {{"\x1b]0;title\x1b[A", 0}}, 0, "56"},
      {"OSC ended by BEL", {{"\x1b]11;rgb:0/0/0\x07q", 0}}, 0, "113"},
      {"a string cancelled", {{"\x1bPabc\x18q", 0}}, 0, "113"},
      // The kitty keyboard protocol.
      {"kitty: plain keys", {{"\x1b[113u\x1b[13u\x1b[27u\x1b[9u\x1b[127u", 0}}, 0, "113 13 27 9 8"},
      {"kitty: text as reported", {{"\x1b[113;2;81u\x1b[49;2;33u", 0}}, 0, "81 33"},
      {"kitty: shifted without text", {{"\x1b[97;2u\x1b[49:33;2u", 0}}, 0, "65 33"},
      {"kitty: Ctrl+letter", {{"\x1b[97;5u\x1b[113;5u", 0}}, 0, "1 17"},
      {"kitty: Ctrl+C and Ctrl+Z", {{"\x1b[99;5u\x1b[122;5u", 0}}, 0, "", "interrupt suspend"},
      {"kitty: Alt+q", {{"\x1b[113;3u", 0}}, 0, "0.16"},
      {"kitty: Shift and Ctrl alone", {{"\x1b[57441;2u\x1b[57442;5u", 0}}, 0, "- -"},
      {"kitty: a held Shift says nothing new", {{"\x1b[57441;2:2u", 0}}, 0, ""},
      {"kitty: releases are dropped", {{"\x1b[57441;1:3u\x1b[113;1:3u\x1b[1;1:3A", 0}}, 0, ""},
      {"kitty: a held key repeats", {{"\x1b[56;1:2u\x1b[1;1:2A", 0}}, 0, "56 56"},
      {"kitty: keypad 8 and 5 with and without Num Lock",
       {{"\x1b[57407;129u\x1b[57404;129u\x1b[57419u\x1b[57427u", 0}},
       0,
       "56 53 56 53"},
      {"kitty: keypad 4 with Num Lock, Left without",
       {{"\x1b[57403;129u\x1b[57417u", 0}},
       0,
       "52 0.75"},
      {"kitty: keypad Enter and plus", {{"\x1b[57414u\x1b[57413u", 0}}, 0, "13 43"},
      {"kitty: F1 and F3 in its own forms",
       {{"\x1b[P\x1b[13~\x1b[57364u", 0}},
       0,
       "0.59 0.61 0.59"},
      {"kitty: Alt+F10", {{"\x1b[21;3~", 0}}, 0, "0.113"},
      {"kitty: Caps Lock alone", {{"\x1b[57358u", 0}}, 0, "-"},
      {"xterm's other keys", {{"\x1b[27;5;99~\x1b[27;3;113~", 0}}, 0, "0.16", "interrupt"},
      // Answers to our questions are not keys.
      {"device attributes", {{"\x1b[?63;1;4c8", 0}}, 0, "56", "attributes:63:1:4"},
      {"secondary device attributes", {{"\x1b[>84;0;0c", 0}}, 0, "", "type:84:0:0"},
      {"kitty keyboard flags", {{"\x1b[?0u", 0}}, 0, "", "keyboard:0"},
      {"window and cell pixels",
       {{"\x1b[4;600;800t\x1b[6;20;10t", 0}},
       0,
       "",
       "window:4:600:800 window:6:20:10"},
      {"sixel geometry", {{"\x1b[?2;0;1000;1000S", 0}}, 0, "", "geometry:2:0:1000:1000"},
      {"kitty graphics answer", {{"\x1b_Gi=31;OK\x1b\\", 0}}, 0, "", "graphics=i=31;OK"},
      {"status string", {{"\x1bP1$r0;48:2::1:2:3m\x1b\\", 0}}, 0, "", "status=1$r0;48:2::1:2:3m"},
      {"an answer split across reads", {{"\x1b[?62;", 0}, {"4c", 30}}, 30, "", "attributes:62:4"},
      {"an answer behind keys and before keys",
       {{"q\x1b_Gi=1;OK\x1b\\5", 0}},
       0,
       "113 53",
       "graphics=i=1;OK"},
      {"an answer to another program's question", {{"\x1b[?1;2$y\x1b[?1;2Rq", 0}}, 0, "113"},
  };
  for (const Case& c : cases) {
    const auto [presses, events] = decoded(c.reads, c.lastMs);
    // Expectations that do not stop the test, each tagged with the row's name, so one run reports
    // every failing row.
    EXPECT_EQ(presses, c.presses) << c.name;
    EXPECT_EQ(events, c.events) << c.name;
  }
}

// However the same bytes are split into reads within the grace, the presses are the same.
TEST(TerminalKeys, SplitsDoNotChangeWhatIsRead) {
  // One of each form that a split can interrupt: a plain key, CSI and SS3 keys, a two-byte
  // character, a kitty key, a graphics string with its terminator, device attributes and Alt with
  // a letter.
  const std::string stream =
      "q\x1b[A\x1b[21;3~\xc3\xa9\x1b[113;2;81u\x1bOP\x1b_Gi=31;OK\x1b\\\x1b[?62;4c\x1bq\r";
  const auto whole = decoded({{stream, 0}}, 200);
  // Ties the reference to known presses first; without it, a decoder that was wrong in the same
  // way for every split would pass.
  ASSERT_EQ(whole.first, "113 56 0.113 130 81 0.59 0.16 13");
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    // The second cut starts at the first, so the middle read is empty once for each first cut, and
    // an empty read must change nothing. Steps of five keep the number of pairs down.
    for (std::size_t cut2 = cut; cut2 < stream.size(); cut2 += 5) {
      SCOPED_TRACE(std::to_string(cut) + ", " + std::to_string(cut2));
      // The last read comes at 60 ms, so no sequence can be open for the full grace, wherever it
      // is cut. Settling at 200, as for the whole stream, leaves nothing waiting.
      const auto split = decoded({{stream.substr(0, cut), 0},
                                  {stream.substr(cut, cut2 - cut), 30},
                                  {stream.substr(cut2), 60}},
                                 200);
      // Compares the pair, so the events must match as well as the presses.
      EXPECT_EQ(split, whole);
    }
  }
}

}  // namespace
}  // namespace skyvolta
