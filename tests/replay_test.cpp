// skyvolta-replay as a user runs it: a key script in, a trace and pictures out.

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using skyvolta::testing::runProcess;
using skyvolta::testing::ScratchFolder;

struct Result {
  int status = -1;
  std::vector<std::string> lines;
};

Result replay(const std::vector<std::string>& args) {
  const skyvolta::testing::ProcessResult run = runProcess(SKYVOLTA_REPLAY, args);
  Result result;
  result.status = run.status;
  std::string line;
  for (const char c : run.out) {
    if (c == '\n') {
      result.lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  return result;
}

TEST(Replay, TraceHasOneLinePerFrameAndTheEnding) {
  ScratchFolder dir;
  const std::string keys = dir.write("keys.txt", "0 enter  # leave the title and fire\n3 q\n");
  const Result r = replay({"--clock", "45296.25", "--trace", "--keys", keys});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 4u);
  EXPECT_EQ(r.lines[0],
            "{\"frame\": 1, \"lastKey\": \"\\u000d\", \"timeLeft\": 4999, \"jetY\": 100, "
            "\"enemyX\": [289, 189, 89], \"enemyY\": [165, 77, 10], \"enemySpeed\": [-1, -1, -1], "
            "\"scoreUnits\": 0, \"lives\": 3, \"shots\": 1, \"hits\": 0}");
  EXPECT_NE(r.lines[2].find("\"frame\": 3, \"lastKey\": \"q\", \"timeLeft\": 4997"),
            std::string::npos);
  EXPECT_EQ(r.lines[3], "{\"end\": \"quit\", \"exitStatus\": 0}");
}

TEST(Replay, ExtendedKeyTextIsEscapedInTheTrace) {
  ScratchFolder dir;
  const Result r = replay({"--trace", "--keys", dir.write("keys.txt", "1 alt+f10\n")});
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_NE(r.lines[0].find("\"lastKey\": \"\\u0000q\""), std::string::npos) << r.lines[0];
}

TEST(Replay, PicturesOfEveryPageCopy) {
  ScratchFolder dir;
  const std::string keys = dir.write("keys.txt", "0 enter\n2 q\n");
  // A path with spaces, and folders that do not exist yet.
  const fs::path pictures = fs::path(dir.file("made here")) / "and here";
  const Result r = replay({"--clock", "45296.25", "--png", pictures.string(), "--keys", keys});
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
  ScratchFolder dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock + " " + c.script);
    std::vector<std::string> args = {"--trace", "--keys",
                                     dir.write("keys.txt", c.script + "1 q\n")};
    if (!c.clock.empty()) args.insert(args.end(), {"--clock", c.clock});
    const Result r = replay(args);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_NE(r.lines[0].find(std::string("\"enemyY\": ") + c.enemyY), std::string::npos)
        << r.lines[0];
  }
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
  ScratchFolder dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = replay({"--trace", "--keys", dir.write("keys.txt", c.script)});
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(r.lines.size(), 3u);
    EXPECT_NE(r.lines[0].find("\"lastKey\": \"8\""), std::string::npos) << r.lines[0];
    EXPECT_EQ(r.lines[2], "{\"end\": \"quit\", \"exitStatus\": 0}");
  }
}

}  // namespace

TEST(Replay, AWholeGamePlaysToTheWinScreen) {
  // The pilot's keys for this clock survive all 5000 frames.
  const Result r = replay({"--clock", "45296.25", "--trace", "--keys", SKYVOLTA_DATA "/win.keys"});
  EXPECT_EQ(r.status, 0);
  ASSERT_GE(r.lines.size(), 2u);
  EXPECT_EQ(r.lines.back(), "{\"end\": \"win\", \"exitStatus\": 0}");
  EXPECT_EQ(r.lines.size(), 5001u) << "5000 frames and the ending";
  EXPECT_NE(r.lines[4999].find("\"frame\": 5000, "), std::string::npos);
  EXPECT_NE(r.lines[4999].find("\"timeLeft\": 0, "), std::string::npos);
}
