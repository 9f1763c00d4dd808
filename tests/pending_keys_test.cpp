// The window's key pipeline without a window: key-downs as the PC key-text table judged them,
// the text events that follow, and the time; and the presses the game gets, in order.

#include "frontends/common/pending_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skyvolta {
namespace {

constexpr std::int64_t kMs = 1'000'000;

// One step of a scripted run; kind decides which of the other fields play() reads, and the
// builders below fill the rest with empty values.
struct Step {
  enum Kind { kDown, kText, kTake } kind;
  KeyOutcome outcome;  // kDown
  const char* text;    // kText: UTF-8
  std::int64_t at;     // kDown: when the key went down; kTake: when the presses are taken
};

// The press is left empty for kPressFromText and kToggleFullscreen, as the first gets its text
// from a later step and the second gives no press.
Step down(KeyOutcome::Kind kind, std::int64_t at, KeyPress press = {}) {
  return {Step::kDown, {kind, press}, nullptr, at};
}
Step text(const char* utf8) {
  return {Step::kText, {}, utf8, 0};
}
Step take(std::int64_t at) {
  return {Step::kTake, {}, nullptr, at};
}

// Each press taken as one character ('-' for a press with no text), '|' after each take.
std::string play(const std::vector<Step>& steps) {
  // The queue lives for one run only, so no case can leave a waiting press behind for the next.
  PendingKeys keys;
  std::string taken;
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::kDown:
        keys.keyDown(step.outcome, step.at);
        break;
      case Step::kText:
        keys.text(step.text);
        break;
      case Step::kTake: {
        // settle comes before take because it lets go of presses whose wait for text is over by
        // this time. Without it, a dead key would hold its place and everything queued after it.
        keys.settle(step.at);
        KeyPress press;
        while (keys.take(press)) taken += press.empty() ? '-' : press.view().back();
        // The mark shows at which take a press came out, not just in what order: "|a|" means the
        // first take gave nothing.
        taken += '|';
        break;
      }
    }
  }
  return taken;
}

TEST(PendingKeys, KeyDownsAndTextGiveThePressesInOrder) {
  using Kind = KeyOutcome::Kind;
  const KeyPress enter = KeyPress::text('\r');
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string want;
  };
  // A press still waiting for text holds its place in the queue until text, another key-down or
  // the end of the grace completes it. The grace ends exactly at kTextGrace: one nanosecond
  // earlier the press is still held, and at that moment it goes out empty. Text belongs to the
  // latest key-down, so it is dropped when that key was already answered in full or toggled
  // fullscreen.
  const Case cases[] = {
      {"a printable key takes its text",
       {down(Kind::kPressFromText, 0), take(1 * kMs), text("a"), take(2 * kMs)},
       "|a|"},
      {"a dead key goes out without text once its grace is over",
       {down(Kind::kPressFromText, 0), take(PendingKeys::kTextGrace - 1),
        take(PendingKeys::kTextGrace)},
       "|-|"},
      {"text that comes late, after the grace, is a press of its own",
       {down(Kind::kPressFromText, 0), take(PendingKeys::kTextGrace), text("e"), take(40 * kMs)},
       "-|e|"},
      {"the next key-down ends the wait for the text before it",
       {down(Kind::kPressFromText, 0), down(Kind::kPress, 1 * kMs, enter), take(2 * kMs)},
       "-\r|"},
      {"a complete press waits behind one still awaiting its text",
       {down(Kind::kPressFromText, 0), text("x"), down(Kind::kPressFromText, 1 * kMs),
        take(2 * kMs), text("y"), take(3 * kMs)},
       "x|y|"},
      {"the text of a key answered in full is dropped",
       {down(Kind::kPress, 0, enter), text("\r"), take(1 * kMs)},
       "\r|"},
      {"a fullscreen toggle gives no press and its text is dropped",
       {down(Kind::kToggleFullscreen, 0), text("\r"), take(1 * kMs)},
       "|"},
      {"text beyond the first character (an input method) is one press a character",
       {down(Kind::kPressFromText, 0), text("ab"), take(1 * kMs)},
       "ab|"},
      {"a character the code page lacks leaves the press without text",
       {down(Kind::kPressFromText, 0), text("\xE2\x82\xAC"), take(1 * kMs)},  // the euro sign
       "-|"},
      {"a code page character arrives as its code",
       {down(Kind::kPressFromText, 0), text("\xC3\xA9"), take(1 * kMs)},  // e acute, 130
       "\x82|"},
  };
  for (const Case& c : cases) EXPECT_EQ(play(c.steps), c.want) << c.name;
}

TEST(PendingKeys, TheNextDeadlineIsThatOfTheOldestAwaitingPress) {
  PendingKeys keys;
  // With nothing waiting, the deadline must lie more than 1000 seconds ahead, so that it does not
  // cut short a wait that is bounded by it.
  EXPECT_GT(keys.nextDeadline(), 1'000'000 * kMs) << "nothing awaits: a time that never comes";
  // This press is complete, so it has no deadline of its own, though it stands ahead of the
  // waiting ones.
  keys.add(KeyPress::text('q'));
  keys.addAwaiting(KeyPress::text(27), 7 * kMs);
  keys.addAwaiting(KeyPress::noText(), 9 * kMs);
  EXPECT_EQ(keys.nextDeadline(), 7 * kMs);
  // Settling at exactly 7 ms already releases the first waiting press, and the deadline moves on
  // to the one at 9 ms.
  keys.settle(7 * kMs);
  EXPECT_EQ(keys.nextDeadline(), 9 * kMs);
  KeyPress press;
  ASSERT_TRUE(keys.take(press));
  EXPECT_EQ(press, KeyPress::text('q'));
  ASSERT_TRUE(keys.take(press));
  EXPECT_EQ(press, KeyPress::text(27)) << "an awaiting press goes out as its fallback";
  // The third press is due at 9 ms, but the queue was settled only up to 7 ms, so it stays inside.
  EXPECT_FALSE(keys.take(press));
}

}  // namespace
}  // namespace skyvolta
