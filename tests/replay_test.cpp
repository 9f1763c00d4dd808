// skyvolta-replay as a user runs it: a key script in, a trace and pictures out.

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::vector<std::string> lines;
};

Result replay(const std::string& arguments) {
  Result result;
  const std::string command = std::string(SKYVOLTA_REPLAY) + " " + arguments + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return result;
  std::string line;
  for (int c; (c = std::fgetc(pipe)) != EOF;) {
    if (c == '\n') {
      result.lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  const int raw = pclose(pipe);
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return result;
}

fs::path scratch(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("skyvolta-replay-test-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string writeScript(const fs::path& dir, const std::string& text) {
  const fs::path path = dir / "keys.txt";
  std::ofstream(path) << text;
  return path.string();
}

TEST(Replay, TraceHasOneLinePerFrameAndTheEnding) {
  const fs::path dir = scratch("trace");
  const std::string keys = writeScript(dir, "0 enter  # leave the title and fire\n3 q\n");
  const Result r = replay("--clock 45296.25 --trace --keys " + keys);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0],
            "{\"frame\": 1, \"lastKey\": \"\\u000d\", \"timeLeft\": 4999, \"jetY\": 100, "
            "\"enemyX\": [289, 189, 89], \"enemyY\": [165, 77, 10], \"enemySpeed\": [-1, -1, -1], "
            "\"scoreUnits\": 0, \"lives\": 3, \"shots\": 1, \"hits\": 0}");
  EXPECT_NE(r.lines[2].find("\"frame\": 3, \"lastKey\": \"q\", \"timeLeft\": 4997"),
            std::string::npos);
  EXPECT_EQ(r.lines[3], "{\"end\": \"quit\", \"exitStatus\": 0}");
  fs::remove_all(dir);
}

TEST(Replay, ExtendedKeyTextIsEscapedInTheTrace) {
  const fs::path dir = scratch("escape");
  const Result r = replay("--trace --keys " + writeScript(dir, "1 alt+f10\n"));
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_NE(r.lines[0].find("\"lastKey\": \"\\u0000q\""), std::string::npos) << r.lines[0];
  fs::remove_all(dir);
}

TEST(Replay, PicturesOfEveryPageCopy) {
  const fs::path dir = scratch("png");
  const std::string keys = writeScript(dir, "0 enter\n2 q\n");
  const fs::path pictures = dir / "made" / "here";
  const Result r = replay("--clock 45296.25 --png " + pictures.string() + " --keys " + keys);
  EXPECT_EQ(r.status, 0);
  // The title and frame 1; frame 2 quits before its copy.
  EXPECT_TRUE(fs::exists(pictures / "00001.png"));
  EXPECT_TRUE(fs::exists(pictures / "00002.png"));
  EXPECT_FALSE(fs::exists(pictures / "00003.png"));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (pictures / "00001.png").c_str()));
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  EXPECT_EQ(image.width, 320u);
  EXPECT_EQ(image.height, 200u);
  auto at = [&](int x, int y) {
    const png_byte* p = &rgb[static_cast<std::size_t>((y * 320 + x) * 3)];
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  EXPECT_EQ(at(48, 80), 0xAA0000) << "the banner's first full block, red";
  EXPECT_EQ(at(0, 0), 0x000000);
  fs::remove_all(dir);
}

TEST(Replay, TheClockSeedsTheEnemiesWithTheHundredthsAsWritten) {
  // Heights worked out by hand from the rules: the time of day in single precision, its double's
  // bits 32 to 63 folded into the generator, three draws, then pulled into 10 to 165. Each clock
  // here times 100 is not exact in binary; the hundredth below it seeds other heights.
  struct Case {
    std::string clock;   // for --clock, or "" for none
    std::string script;  // a CLOCK line may seed the game too
    const char* enemyY;
  };
  const Case cases[] = {
      {"38778.38", "", "[165, 47, 97]"},  // 38778.37 gives [118, 40, 124]
      {"0.29", "", "[83, 52, 165]"},
      {"1.15", "", "[10, 125, 23]"},
      {"9.95", "", "[32, 49, 86]"},
      {"64.21", "", "[73, 18, 94]"},
      {"123.456", "", "[140, 38, 135]"},  // hundredths as a clock shows them: not 123.46's
      {"86399.99", "", "[81, 96, 127]"},
      {"", "CLOCK 38778.38\n", "[165, 47, 97]"},
      {"1.15", "CLOCK 38778.38\n", "[10, 125, 23]"},  // --clock wins
  };
  const fs::path dir = scratch("clock");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock + " " + c.script);
    const std::string keys = writeScript(dir, c.script + "1 q\n");
    const Result r =
        replay((c.clock.empty() ? "" : "--clock " + c.clock) + " --trace --keys " + keys);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_NE(r.lines[0].find(std::string("\"enemyY\": ") + c.enemyY), std::string::npos)
        << r.lines[0];
  }
  fs::remove_all(dir);
}

TEST(Replay, ScriptsAsEditorsSaveThemPlay) {
  const std::string longest = "2 q #" + std::string(4096 - 5, '-');
  const struct {
    const char* name;
    std::string script;
  } cases[] = {
      {"a byte-order mark, CR LF and no last line break", "\xEF\xBB\xBF# keys\r\n1 8\r\n2 q"},
      {"the longest line", "1 8\n" + longest + "\n"},
  };
  const fs::path dir = scratch("shapes");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = replay("--trace --keys " + writeScript(dir, c.script));
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_NE(r.lines[0].find("\"lastKey\": \"8\""), std::string::npos) << r.lines[0];
    EXPECT_EQ(r.lines[2], "{\"end\": \"quit\", \"exitStatus\": 0}");
  }
  fs::remove_all(dir);
}

}  // namespace

TEST(Replay, AWholeGamePlaysToTheWinScreen) {
  // The pilot's keys for this clock survive all 5000 frames.
  const Result r = replay("--clock 45296.25 --trace --keys " SKYVOLTA_DATA "/win.keys");
  EXPECT_EQ(r.status, 0);
  ASSERT_GE(r.lines.size(), 2u);
  EXPECT_EQ(r.lines.back(), "{\"end\": \"win\", \"exitStatus\": 0}");
  EXPECT_EQ(r.lines.size(), 5001u) << "5000 frames and the ending";
  EXPECT_NE(r.lines[4999].find("\"frame\": 5000, "), std::string::npos);
  EXPECT_NE(r.lines[4999].find("\"timeLeft\": 0, "), std::string::npos);
}
