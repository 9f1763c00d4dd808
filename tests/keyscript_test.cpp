#include <gtest/gtest.h>

#include "frontends/common/key_script.h"

namespace skyvolta {
namespace {

TEST(KeyScript, ReadsKeysAndNames) {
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
  EXPECT_EQ(script.keys[2].press.view(), std::string_view("\0q", 2));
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
    const char* text;
    const char* error;
  };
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
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parseKeyScript(c.text).error, c.error) << c.text;
  }
}

TEST(KeyScript, Clock) {
  EXPECT_EQ(parseClock("45296.25"), 45296.25);
  EXPECT_EQ(parseClock("0"), 0.0);
  for (const char* bad : {"", "abc", "-1", "86400", "nan", "inf", "12x", " 5", "1e400"}) {
    EXPECT_FALSE(parseClock(bad)) << bad;
  }
}

}  // namespace
}  // namespace skyvolta
