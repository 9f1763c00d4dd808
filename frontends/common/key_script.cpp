#include "frontends/common/key_script.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace skyvolta {
namespace {

struct Named {
  std::string_view name;
  KeyPress press;
};

constexpr Named kNames[] = {
    {"enter", KeyPress::text('\r')},  {"esc", KeyPress::text(27)},
    {"space", KeyPress::text(' ')},   {"tab", KeyPress::text('\t')},
    {"backspace", KeyPress::text(8)}, {"ctrl+c", KeyPress::text(3)},
    {"up", KeyPress::text('8')},      {"down", KeyPress::text('5')},
    {"f1", KeyPress::extended(59)},   {"alt+f10", KeyPress::extended(113)},
    {"shift", KeyPress::noText()},    {"ctrl", KeyPress::noText()},
    {"alt", KeyPress::noText()},
};

constexpr long kMaxPoll = 1'000'000'000;

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::string printable(std::string_view s) {
  std::string out;
  for (const char c : s.substr(0, 40)) {
    out += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
  }
  return out;
}

}  // namespace

std::optional<KeyPress> keyNamed(std::string_view name) {
  if (name.size() == 1 && name[0] > ' ' && name[0] < 127) return KeyPress::text(name[0]);
  for (const Named& n : kNames) {
    if (name.size() != n.name.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < name.size(); ++i) {
      same = same && std::tolower(static_cast<unsigned char>(name[i])) == n.name[i];
    }
    if (same) return n.press;
  }
  return std::nullopt;
}

KeyScript parseKeyScript(std::string_view text) {
  KeyScript script;
  int lineNumber = 0;
  while (!text.empty() || lineNumber == 0) {
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
      line = line.substr(0, hash);
    }
    line = trim(line);
    if (line.empty()) continue;

    std::size_t split = 0;
    while (split < line.size() && !std::isspace(static_cast<unsigned char>(line[split]))) ++split;
    const std::string_view pollText = line.substr(0, split);
    const std::string_view keyText = trim(line.substr(split));
    const std::string where = std::to_string(lineNumber) + ": ";
    if (keyText.empty()) {
      script.error = where + "expected 'POLL KEY', got '" + printable(line) + "'";
      return script;
    }
    long poll = -1;
    const auto [ptr, ec] =
        std::from_chars(pollText.data(), pollText.data() + pollText.size(), poll);
    if (ec != std::errc{} || ptr != pollText.data() + pollText.size() || poll < 0 ||
        poll > kMaxPoll) {
      script.error = where + "POLL must be a whole number from 0 to " + std::to_string(kMaxPoll) +
                     ", got '" + printable(pollText) + "'";
      return script;
    }
    const std::optional<KeyPress> press = keyNamed(keyText);
    if (!press) {
      script.error = where + "unknown key '" + printable(keyText) + "'";
      return script;
    }
    script.keys.push_back({poll, *press});
  }
  return script;
}

std::optional<double> parseClock(std::string_view text) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc{} || ptr != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value < 0 || value >= 86400) return std::nullopt;
  return value;
}

}  // namespace skyvolta
