// skyvolta-replay: plays the real game on the headless machine in virtual time.
//
//   skyvolta-replay [--clock SECONDS] [--keys FILE] [--trace] [--png DIR] [--gif FILE]
//
// The key script's CLOCK line sets the time of day unless --clock is given.

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "frontends/common/key_script.h"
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
  std::optional<std::int64_t> clock;  // hundredths since midnight
  std::string keysFile;
  bool trace = false;
  std::string pngDir;
  std::string gifFile;
};

// One line on stderr and status 2. Control bytes (from arguments or file names) are shown as '?'
// so that the message stays one line whatever was passed.
int fail(std::string message) {
  for (char& c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  std::fprintf(stderr, "skyvolta-replay: %s\n", message.c_str());
  return 2;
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

void traceFrame() {
  std::FILE* out = stdout;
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
}

// Writes one shown page as a 320 x 200 RGB PNG; false on any failure.
bool writePage(const std::string& path, const HeadlessPlatform::Page& page) {
  static std::uint32_t pixels[kPageSize];
  pageToRgb32(page.data(), pixels);
  return writePng(path, pixels, kScreenWidth, kScreenHeight, false).empty();
}

int run(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool takesValue = arg == "--clock" || arg == "--keys" || arg == "--png" || arg == "--gif";
    if (takesValue && i + 1 >= argc) {
      return fail(std::string(arg) + " needs a value (" + kUsage + ")");
    }
    if (arg == "--clock") {
      const std::optional<std::int64_t> clock = parseClock(argv[++i]);
      if (!clock) {
        return fail(std::string("bad --clock '") + argv[i] +
                    "': give seconds since midnight, from 0 to below 86400");
      }
      options.clock = clock;
    } else if (arg == "--keys") {
      options.keysFile = argv[++i];
    } else if (arg == "--png") {
      options.pngDir = argv[++i];
    } else if (arg == "--gif") {
      options.gifFile = argv[++i];
    } else if (arg == "--trace") {
      options.trace = true;
    } else {
      return fail("unknown argument '" + std::string(arg) + "' (" + kUsage + ")");
    }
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

  bool pngFailed = false;
  if (!options.pngDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(options.pngDir, error);
    if (error || !std::filesystem::is_directory(options.pngDir)) {
      return fail(options.pngDir + ": cannot create the folder: " + error.message());
    }
    platform.onPresent([&](const HeadlessPlatform::Page& page) {
      if (pngFailed) return;
      char name[16];
      std::snprintf(name, sizeof name, "%05d.png", platform.presents());
      const std::string path = options.pngDir + "/" + name;
      if (!writePage(path, page)) {
        std::fprintf(stderr, "skyvolta-replay: %s: cannot write the picture\n", path.c_str());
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
  const int status = runProgram(platform, runGame);
  if (!options.gifFile.empty()) {
    if (const std::string why = gif.finish(platform.now()); !why.empty()) {
      fail(options.gifFile + ": cannot write the GIF: " + why);
      return 1;
    }
  }
  if (options.trace) {
    if (frameNumber > 0) traceFrame();
    std::printf("{\"end\": \"%s\", \"exitStatus\": %d}\n", endingName(gameEnding), status);
  }
  if (std::fflush(stdout) != 0) return 1;
  return pngFailed ? 1 : status;
}

}  // namespace
}  // namespace skyvolta

int main(int argc, char** argv) {
  return skyvolta::run(argc, argv);
}
