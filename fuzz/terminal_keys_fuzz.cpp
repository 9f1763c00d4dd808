// The terminal's key decoder under any bytes arriving at any times. Every press it gives is key
// text a keyboard can give (0, 1 or 2 characters, two only as 0 and a code); nothing waits for
// ever; and where the reads of the same bytes end at one moment makes no difference.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "frontends/terminal/key_decoder.h"
#include "fuzz/fuzz_input.h"

namespace skyvolta {
namespace {

void check(bool ok, const char* what) {
  if (!ok) fuzz::fail("terminal_keys", what);
}

// The presses that are ready, as text, each checked on the way.
std::string drain(PendingKeys& keys) {
  std::string out;
  KeyPress press;
  while (keys.take(press)) {
    check(press.size <= 2, "a press of more than two characters");
    check(press.size < 2 || press.chars[0] == 0, "two characters that are not 0 and a code");
    out += static_cast<char>('0' + press.size);
    out.append(press.chars, press.size);
  }
  return out;
}

std::string shown(const std::vector<TerminalEvent>& events) {
  std::string out;
  for (const TerminalEvent& e : events) {
    out += static_cast<char>('a' + static_cast<int>(e.kind));
    for (const int n : e.numbers) out += std::to_string(n) + ",";
    out += e.text + ";";
  }
  return out;
}

}  // namespace
}  // namespace skyvolta

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace skyvolta;
  fuzz::FuzzInput input(data, size);
  // Reads: a length, the milliseconds since the one before, and the bytes.
  struct Read {
    std::string bytes;
    std::int64_t at;
  };
  std::vector<Read> reads;
  std::int64_t at = 0;
  while (!input.empty()) {
    const std::size_t length = input.byte() % 64;
    at += static_cast<std::int64_t>(input.byte()) * 1'000'000;
    reads.push_back({std::string(input.bytes(length)), at});
  }

  KeyDecoder timed;
  PendingKeys timedKeys;
  std::vector<TerminalEvent> events;
  for (const Read& r : reads) {
    timed.feed(r.bytes, r.at, timedKeys, events);
    drain(timedKeys);
    check(timed.nextDeadline() == std::numeric_limits<std::int64_t>::max() ||
              timed.nextDeadline() > r.at,
          "a deadline already past after a read");
  }
  timed.settle(std::numeric_limits<std::int64_t>::max() / 2, timedKeys);
  drain(timedKeys);
  check(!timedKeys.ready() && timedKeys.nextDeadline() == std::numeric_limits<std::int64_t>::max(),
        "a press still waiting once the grace has long passed");

  // The same bytes at one moment, in those reads and in one: the same presses and events.
  KeyDecoder split, whole;
  PendingKeys splitKeys, wholeKeys;
  std::vector<TerminalEvent> splitEvents, wholeEvents;
  std::string all;
  for (const Read& r : reads) {
    split.feed(r.bytes, 0, splitKeys, splitEvents);
    all += r.bytes;
  }
  whole.feed(all, 0, wholeKeys, wholeEvents);
  split.settle(KeyDecoder::kEscapeGrace, splitKeys);
  whole.settle(KeyDecoder::kEscapeGrace, wholeKeys);
  check(drain(splitKeys) == drain(wholeKeys), "where the reads end changed the presses");
  check(shown(splitEvents) == shown(wholeEvents), "where the reads end changed the events");
  return 0;
}
