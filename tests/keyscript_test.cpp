/*
 * Checks the key script format in both directions. parseKeyScript turns lines of a poll number and
 * a key name, with an optional clock line ahead of them, into a list of presses or an error that
 * starts with the line number. keyNamed and keyScriptName convert between names and presses, and
 * parseClock and clockText between seconds as text and whole hundredths. The tests feed the output
 * of one direction into the other, so a change to a name or format has to be made on both sides.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frontends/common/key_script.h"

namespace skyvolta {
namespace {

TEST(KeyScript, ReadsKeysAndNames) {
  // The text mixes a comment line, a blank line, extra spaces, a trailing comment, a CRLF ending
  // and a last line without a newline. Two keys share poll 12 and must stay in the order written.
  const KeyScript script = parseKeyScript(
      "# a game\n"
      "0 enter\n"
      "\n"
      "  12   8   # up\n"
      "12 alt+f10\n"
      "13 Shift\n"
      "14 q\n"
      "15 f1\r\n"
      "16 space");
  ASSERT_EQ(script.error, "");
  ASSERT_EQ(script.keys.size(), 7u);
  EXPECT_EQ(script.keys[0].poll, 0);
  EXPECT_EQ(script.keys[0].press, KeyPress::text('\r'));
  EXPECT_EQ(script.keys[1].poll, 12);
  EXPECT_EQ(script.keys[1].press, KeyPress::text('8'));
  // The length is given because the text starts with a zero character, at which a plain string
  // literal would be taken to end.
  EXPECT_EQ(script.keys[2].press.view(), std::string_view("\0q", 2));
  // "Shift" is written with a capital here, so the names of special keys are read without regard
  // to case.
  EXPECT_EQ(script.keys[3].press.size, 0);
  EXPECT_EQ(script.keys[4].press, KeyPress::text('q'));
  EXPECT_EQ(script.keys[5].press.view(), std::string_view("\0;", 2));
  EXPECT_EQ(script.keys[6].press, KeyPress::text(' '));
}

TEST(KeyScript, KeyNames) {
  struct Case {
    const char* name;
    std::string text;  // "-" for a press with no text
  };
  // A single printable character names itself and keeps its case, so "Q" is not the same key as
  // "q".
  const Case cases[] = {
      {"enter", "\r"},
      {"esc", "\x1b"},
      {"space", " "},
      {"tab", "\t"},
      {"backspace", "\b"},
      {"ctrl+c", "\x03"},
      {"up", "8"},
      {"down", "5"},
      {"f1", std::string("\0;", 2)},
      {"alt+f10", std::string("\0q", 2)},
      {"shift", "-"},
      {"ctrl", "-"},
      {"alt", "-"},
      {"Q", "Q"},
      {"~", "~"},
  };
  for (const Case& c : cases) {
    const auto press = keyNamed(c.name);
    ASSERT_TRUE(press) << c.name;
    EXPECT_EQ(std::string(press->view()), c.text == "-" ? "" : c.text) << c.name;
  }
}

TEST(KeyScript, ErrorsNameTheLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string longest = "2 q #" + std::string(kMaxScriptLineBytes - 5, '-');
  const std::string tooLong =
      ": a line longer than 4096 bytes; a key script has one short 'POLL KEY' a line";
  const Case cases[] = {
      {"1 enter\n2\n", "2: expected 'POLL KEY', got '2'"},
      {"x enter", "1: POLL must be a whole number from 0 to 1000000000, got 'x'"},
      {"-1 q", "1: POLL must be a whole number from 0 to 1000000000, got '-1'"},
      {"1.5 q", "1: POLL must be a whole number from 0 to 1000000000, got '1.5'"},
      {"99999999999 q", "1: POLL must be a whole number from 0 to 1000000000, got '99999999999'"},
      {"\n\n3 enterr", "3: unknown key 'enterr'"},
      {"3 a b", "1: unknown key 'a b'"},
      {"4 \x01", "1: unknown key '?'"},
      {"4 \xE9", "1: unknown key '?'"},
      {"1 q\n" + longest + "\nx", "3: expected 'POLL KEY', got 'x'"},
      {"1 q\n" + longest + "-\n2 q\n", "2" + tooLong},
      {"1 q\n" + longest + "-", "2" + tooLong},
      {std::string(100'000, '\0'), "1" + tooLong},
  };
  for (const Case& c : cases) {
    // Only the start of the text labels a failure, since one case is 100,000 bytes long.
    EXPECT_EQ(parseKeyScript(c.text).error, c.error) << c.text.substr(0, 60);
  }
}

TEST(KeyScript, ClockTextGivesItsHundredthsExactly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> hundredths;
  };
  // Digits may be absent on one side of the point but not on both. Signs, exponents, spaces and a
  // full 86400 are refused, and extra decimals are cut off rather than rounded: 86399.999 stays at
  // 8639999.
  const Case cases[] = {
      {"45296.25", 4'529'625},
      {"0", 0},
      {"38778.38", 3'877'838},  // 38778.38 x 100 is 3877837.999... in binary
      {"0.29", 29},             // and 0.29 x 100 is 28.999...
      {"123.456", 12'345},      // a clock shows hundredths: the third decimal is dropped
      {"86399.999", 8'639'999},
      {"7.", 700},
      {".5", 50},
      {"00012.3", 1'230},
      {"", std::nullopt},
      {".", std::nullopt},
      {"abc", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"86400", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
      {"1e3", std::nullopt},
      {"12x", std::nullopt},
      {" 5", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseClock(c.text), c.hundredths) << c.text;
    // The text itself need not come back, only its value: "00012.3" gives 1230 hundredths, and
    // those must read back as 1230.
    if (c.hundredths) {
      EXPECT_EQ(parseClock(clockText(*c.hundredths)), c.hundredths) << "reads back " << c.text;
    }
  }
  EXPECT_EQ(clockText(3'877'838), "38778.38");
  EXPECT_EQ(clockText(5), "0.05");
}

TEST(KeyScript, ClockLineComesOnceBeforeTheKeys) {
  const KeyScript script = parseKeyScript("# recorded\nclock 38778.38\n0 enter\n");
  EXPECT_EQ(script.error, "");
  EXPECT_EQ(script.clock, 3'877'838);
  EXPECT_EQ(script.keys.size(), 1u);
  EXPECT_EQ(parseKeyScript("1 q\nCLOCK 5").error, "2: CLOCK must come before the first key");
  EXPECT_EQ(parseKeyScript("CLOCK 5\nCLOCK 6").error, "2: a second CLOCK line");
  EXPECT_EQ(parseKeyScript("CLOCK 5.5.5").error,
            "1: CLOCK must be seconds since midnight, from 0 to below 86400, got '5.5.5'");
}

TEST(KeyScript, EveryKeyAPlayerCanPressHasANameThatReadsBack) {
  std::vector<KeyPress> presses = {KeyPress::noText()};
  // Counting starts at 1 because the character 0 alone has no name, as the last check confirms.
  // Extended codes do include 0.
  for (int c = 1; c < 256; ++c) presses.push_back(KeyPress::text(static_cast<char>(c)));
  for (int c = 0; c < 256; ++c) presses.push_back(KeyPress::extended(static_cast<std::uint8_t>(c)));
  for (const KeyPress& press : presses) {
    const std::optional<std::string> name = keyScriptName(press);
    ASSERT_TRUE(name) << "no name for " << int(press.size) << " " << int(press.chars[0]) << " "
                      << int(static_cast<unsigned char>(press.chars[1]));
    // A blank would split the name and '#' would start a comment when the script is read, so names
    // must avoid them; reading back through a whole script line tests that too.
    EXPECT_EQ(name->find_first_of(" \t#"), std::string::npos) << *name;
    const KeyScript back = parseKeyScript("1 " + *name);
    ASSERT_EQ(back.error, "") << *name;
    EXPECT_EQ(back.keys.at(0).press, press) << *name;
  }
  EXPECT_FALSE(keyScriptName(KeyPress::text(0))) << "no key types the character 0 alone";
}

TEST(KeyScript, NamesOfTheKeysAWindowGives) {
  struct Case {
    KeyPress press;
    const char* name;
  };
  // Where several names read as the same press, one is chosen: text '8' is "8" and not "up", and a
  // press without text is "shift". Keys with no better name fall back to a number after "chr:" or
  // "ext:".
  const Case cases[] = {
      {KeyPress::text('\r'), "enter"},      {KeyPress::text('8'), "8"},
      {KeyPress::text('#'), "chr:35"},       {KeyPress::text(' '), "space"},
      {KeyPress::text(3), "ctrl+c"},         {KeyPress::text('\x82'), "chr:130"},
      {KeyPress::noText(), "shift"},         {KeyPress::extended(59), "f1"},
      {KeyPress::extended(113), "alt+f10"},  {KeyPress::extended(134), "f12"},
      {KeyPress::extended(75), "left"},      {KeyPress::extended(16), "alt+q"},
      {KeyPress::extended(129), "alt+0"},    {KeyPress::extended(200), "ext:200"},
  };
  for (const Case& c : cases) EXPECT_EQ(keyScriptName(c.press), c.name);
}
}  // namespace
}  // namespace skyvolta
