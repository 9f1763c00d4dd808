// skyvolta-replay: plays the real game on the headless machine in virtual time.
//
//   skyvolta-replay [--clock SECONDS] [--keys FILE] [--trace] [--png DIR] [--gif FILE]
//
// The key script's CLOCK line sets the time of day unless --clock is given.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "frontends/common/key_script.h"
#include "frontends/common/output_folder.h"
#include "frontends/common/pixels.h"
#include "frontends/common/png_file.h"
#include "frontends/headless/gif_movie.h"
#include "frontends/headless/headless_platform.h"
#include "game/game.h"

namespace skyvolta {
namespace {

constexpr const char* kUsage =
    "usage: skyvolta-replay [--clock SECONDS] [--keys FILE] [--trace] [--png DIR] [--gif FILE]";

struct Options {
  std::string clockText;
  std::optional<std::int64_t> clock;  // hundredths since midnight, from clockText
  std::string keysFile;
  bool trace = false;
  std::string pngDir;
  std::string gifFile;
};

// Control bytes (from arguments or file names) shown as '?', so that a message stays one line
// whatever was passed.
std::string escaped(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

// One line on stderr.
void say(const std::string& message) {
  std::fprintf(stderr, "skyvolta-replay: %s\n", escaped(message).c_str());
}

// One line on stderr and status 2.
int fail(const std::string& message) {
  say(message);
  return 2;
}

// An option of the command line, kept in `value` or, for one that takes none, `flag`. Each
// may be given once, and a value may not be empty.
struct Option {
  std::string_view name;
  std::string* value;
  bool* flag = nullptr;
};

// Reads the arguments into `options`; "" or the one line that says what is wrong.
std::string readArguments(int argc, char** argv, Options& options) {
  const Option table[] = {
      {"--clock", &options.clockText},       // SECONDS
      {"--keys", &options.keysFile},         // FILE
      {"--trace", nullptr, &options.trace},  // a flag
      {"--png", &options.pngDir},            // DIR
      {"--gif", &options.gifFile},           // FILE
  };
  std::vector<std::string_view> given;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto option = std::find_if(std::begin(table), std::end(table),
                                     [&](const Option& o) { return o.name == arg; });
    if (option == std::end(table)) return "unknown argument '" + arg + "' (" + kUsage + ")";
    if (std::find(given.begin(), given.end(), option->name) != given.end()) {
      return arg + " is given twice; give it once";
    }
    given.push_back(option->name);
    if (option->flag != nullptr) {
      *option->flag = true;
      continue;
    }
    if (i + 1 >= argc) return arg + " needs a value (" + kUsage + ")";
    *option->value = argv[++i];
    if (option->value->empty()) return arg + " needs a value, not an empty one";
  }
  if (!options.clockText.empty()) {
    options.clock = parseClock(options.clockText);
    if (!options.clock) {
      return "bad --clock '" + options.clockText +
             "': give seconds since midnight, from 0 to below 86400";
    }
  }
  return {};
}

void writeNumber(std::FILE* out, float v) {
  if (v == static_cast<float>(static_cast<long long>(v))) {
    std::fprintf(out, "%lld", static_cast<long long>(v));
  } else {
    std::fprintf(out, "%.9g", static_cast<double>(v));
  }
}

void writeNumbers(std::FILE* out, const float (&values)[3]) {
  std::fputc('[', out);
  for (int i = 0; i < 3; ++i) {
    if (i) std::fputs(", ", out);
    writeNumber(out, values[i]);
  }
  std::fputc(']', out);
}

// Key text bytes as JSON: each byte is the code point of the same number.
void writeKeyText(std::FILE* out, std::string_view text) {
  std::fputc('"', out);
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      std::fprintf(out, "\\%c", c);
    } else if (c < 0x20 || c >= 0x7F) {
      std::fprintf(out, "\\u%04x", c);
    } else {
      std::fputc(c, out);
    }
  }
  std::fputc('"', out);
}

// The first failure to write the trace, as errno gave it; the trace stops there.
int traceError = 0;

void traceFrame() {
  std::FILE* out = stdout;
  if (traceError != 0) return;
  std::fprintf(out, "{\"frame\": %d, \"lastKey\": ", frameNumber);
  writeKeyText(out, game.lastKey.view());
  const auto field = [out](const char* name, const auto& value) {
    std::fprintf(out, ", \"%s\": ", name);
    if constexpr (std::is_same_v<std::decay_t<decltype(value)>, float>) {
      writeNumber(out, value);
    } else {
      writeNumbers(out, value);
    }
  };
  field("timeLeft", game.timeLeft);
  field("jetY", game.jetY);
  field("enemyX", game.enemyX);
  field("enemyY", game.enemyY);
  field("enemySpeed", game.enemySpeed);
  field("scoreUnits", game.scoreUnits);
  field("lives", game.lives);
  field("shots", game.shots);
  field("hits", game.hits);
  std::fputs("}\n", out);
  if (std::ferror(out)) traceError = errno != 0 ? errno : EIO;
}

// Why the trace could not be written whole, or "".
std::string traceTrouble() {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    if (traceError == 0) traceError = errno != 0 ? errno : EIO;
  }
  return traceError != 0 ? std::strerror(traceError) : "";
}

// Writes one shown page as a 320 x 200 RGB PNG; "" or why it could not be written.
std::string writePage(const std::string& path, const HeadlessPlatform::Page& page) {
  static std::uint32_t pixels[kPageSize];
  pageToRgb32(page.data(), pixels);
  return writePng(path, pixels, kScreenWidth, kScreenHeight, false);
}

int run(int argc, char** argv) {
  Options options;
  if (const std::string problem = readArguments(argc, argv, options); !problem.empty()) {
    return fail(problem);
  }

  HeadlessPlatform platform;
  std::int64_t clock = options.clock.value_or(0);
  if (!options.keysFile.empty()) {
    const KeyScript script = loadKeyScript(options.keysFile);
    if (!script.error.empty()) return fail(script.error);
    // --clock wins over the script's own CLOCK line.
    if (!options.clock && script.clock) clock = *script.clock;
    for (const ScriptedKey& key : script.keys) {
      if (key.poll == 0) {
        platform.pressDuringKeyWait(key.press);
      } else {
        platform.pressAtPoll(static_cast<int>(key.poll), key.press);
      }
    }
  }
  platform.setTimeOfDay(clock * (kNanosecondsPerSecond / 100));

  // Pictures stop at the first that cannot be written; the game plays on, for the trace.
  bool pngFailed = false;
  if (!options.pngDir.empty()) {
    if (const std::string problem = prepareOutputFolder(options.pngDir); !problem.empty()) {
      return fail(options.pngDir + ": " + problem);
    }
    platform.onPresent([&](const HeadlessPlatform::Page& page) {
      if (pngFailed) return;
      char name[16];
      std::snprintf(name, sizeof name, "%05d.png", platform.presents());
      const std::string path = options.pngDir + "/" + name;
      if (const std::string problem = writePage(path, page); !problem.empty()) {
        say(path + ": cannot write the picture: " + problem);
        pngFailed = true;
      }
    });
  }

  GifMovie gif;
  if (!options.gifFile.empty()) {
    if (const std::string why = gif.open(options.gifFile); !why.empty()) {
      return fail(options.gifFile + ": cannot write the GIF: " + why);
    }
    platform.onPresent(
        [&, before = platform.presentObserver()](const HeadlessPlatform::Page& page) {
          if (before) before(page);
          gif.add(page.data(), platform.now());
        });
  }

  if (options.trace) onFrameEnd = traceFrame;
  const int gameStatus = runProgram(platform, runGame);
  bool written = !pngFailed;
  if (!options.gifFile.empty()) {
    if (const std::string why = gif.finish(platform.now()); !why.empty()) {
      say(options.gifFile + ": cannot write the GIF: " + why);
      written = false;
    }
  }
  // A picture or a movie that could not be written fails the run, as its trace says too.
  const int status = written ? gameStatus : 1;
  if (options.trace) {
    if (frameNumber > 0) traceFrame();
    std::printf("{\"end\": \"%s\", \"exitStatus\": %d}\n", endingName(gameEnding), status);
    if (const std::string problem = traceTrouble(); !problem.empty()) {
      say("cannot write the trace: " + problem);
      return 1;
    }
  }
  return status;
}

}  // namespace
}  // namespace skyvolta

int main(int argc, char** argv) {
  return skyvolta::run(argc, argv);
}
