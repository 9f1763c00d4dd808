// skyvolta-replay from outside, given bad input or a place it cannot write: bad input is refused
// with status 2 and one line on stderr that says what was wrong, before any game; output that
// fails is said on one line with the system's reason, exits 1, and leaves no broken file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/process.h"

namespace skyvolta {
namespace {

using testing::runProcess;
using testing::ScratchFolder;

struct BadInput {
  const char* name;
  std::vector<std::string> args;  // "SCRIPT" stands for a key script holding `script`
  std::string script;
  std::string mentions;  // the message must name what was wrong
};

TEST(ReplayInput, BadInputGivesStatusTwoAndOneLine) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string absent = folder.file("absent.keys");
  const std::string aFile = folder.write("plain-file", "not a folder");
  // A gigabyte of NUL bytes that takes no room on the disk.
  const std::string nuls = folder.write("nuls.keys", "");
  std::filesystem::resize_file(nuls, 1 << 30);
  const BadInput cases[] = {
      {"missing key script", {"--keys", absent}, "", "cannot read"},
      {"key script is a folder", {"--keys", folder.file("")}, "", "cannot read"},
      {"POLL not a number", {"--keys", "SCRIPT"}, "x q\n", "1: POLL"},
      {"negative POLL", {"--keys", "SCRIPT"}, "# start\n-1 q\n", "2: POLL"},
      {"POLL too large", {"--keys", "SCRIPT"}, "1000000001 q\n", "1: POLL"},
      {"POLL with a fraction", {"--keys", "SCRIPT"}, "1.5 q\n", "1: POLL"},
      {"unknown key after good lines",
       {"--keys", "SCRIPT"},
       "1 8\n2 5\n3 nosuchkey\n",
       "3: unknown key 'nosuchkey'"},
      {"POLL without a key", {"--keys", "SCRIPT"}, "12\n", "1: expected 'POLL KEY'"},
      {"control bytes for a key", {"--keys", "SCRIPT"}, "3 \x01\x02\x1b[A\n", "unknown key"},
      {"a read error", {"--keys", "/proc/self/mem"}, "", "mem: cannot read the key script: "},
      {"endless NUL bytes", {"--keys", "/dev/zero"}, "", "zero:1: a line longer than 4096"},
      {"endless random bytes", {"--keys", "/dev/urandom"}, "", "/dev/urandom:"},
      {"a gigabyte of NUL bytes", {"--keys", nuls}, "", "nuls.keys:1: a line longer than 4096"},
      {"a line too long after good ones",
       {"--keys", "SCRIPT"},
       "1 8\n2 q  # " + std::string(5000, '-') + "\n",
       "2: a line longer than 4096"},
      {"--keys empty", {"--keys", ""}, "", "--keys needs a value, not an empty one"},
      {"--png empty", {"--png", ""}, "", "--png needs a value, not an empty one"},
      {"--keys twice", {"--keys", absent, "--keys", "SCRIPT"}, "1 q\n", "--keys is given twice"},
      {"--clock twice", {"--clock", "1", "--clock", "1"}, "", "--clock is given twice"},
      {"--trace twice", {"--trace", "--trace"}, "", "--trace is given twice"},
      {"--clock abc", {"--clock", "abc"}, "", "'abc'"},
      {"--clock -1", {"--clock", "-1"}, "", "'-1'"},
      {"--clock 86400", {"--clock", "86400"}, "", "'86400'"},
      {"--clock nan", {"--clock", "nan"}, "", "'nan'"},
      {"--clock inf", {"--clock", "inf"}, "", "'inf'"},
      {"--clock 1e999", {"--clock", "1e999"}, "", "'1e999'"},
      {"--clock empty", {"--clock", ""}, "", "--clock"},
      {"--clock with trailing text", {"--clock", "12abc"}, "", "'12abc'"},
      {"--clock with a line break", {"--clock", "1\n2"}, "", "'1?2'"},
      {"--clock without a value", {"--clock"}, "", "--clock needs a value"},
      {"--keys without a value", {"--trace", "--keys"}, "", "--keys needs a value"},
      {"unknown option", {"--speed", "2"}, "", "unknown argument '--speed'"},
      {"a bare word", {"q"}, "", "unknown argument 'q'"},
      {"--png on a file", {"--png", aFile}, "", "cannot create the folder"},
      {"--png under a file", {"--png", aFile + "/pictures"}, "", "cannot create the folder: "},
      {"--png where no file can be made",
       {"--png", "/proc/self"},
       "",
       "cannot write in the folder: "},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      if (a == "SCRIPT") a = folder.write("script.keys", c.script);
    }
    const testing::ProcessResult result = runProcess(SKYVOLTA_REPLAY, args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.err.ends_with("\n")) << result.err;
    EXPECT_TRUE(result.err.starts_with("skyvolta-replay: ")) << result.err;
    EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
  }
}

// The last whole line of a text, without its line break.
std::string lastLine(const std::string& text) {
  if (!text.ends_with('\n')) return {};
  const std::size_t start = text.rfind('\n', text.size() - 2);
  const std::size_t from = start == std::string::npos ? 0 : start + 1;
  return text.substr(from, text.size() - 1 - from);
}

struct BadOutput {
  const char* name;
  const char* around;             // a shell line that runs the tool as "$0" "$@" where the fault is
  std::vector<std::string> args;  // "PICTURES" is a fresh folder, with a control byte in its name
  int status;
  std::string mentions;  // in the one line on stderr
};

TEST(ReplayOutput, AFailedWriteIsSaidWithItsReasonAndLeavesNothingBroken) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.ok());
  const std::string keys = folder.write("three-frames.keys", "3 q\n");
  // A file may grow to 2 KiB here and a picture takes more, as on a disk that is full; the
  // signal a longer write would raise is ignored, so that the write fails as on a full disk.
  const char* smallFiles = "trap '' XFSZ; ulimit -f 4; exec \"$0\" \"$@\"";
  const BadOutput cases[] = {
      {"pictures on a full disk",
       smallFiles,
       {"--png", "PICTURES", "--trace", "--keys", keys},
       1,
       "pictures?/00001.png: cannot write the picture: File too large"},
      {"the trace to a full device",
       "exec \"$0\" \"$@\" >/dev/full",
       {"--trace", "--keys", keys},
       1,
       "cannot write the trace: No space left on device"},
  };
  for (const BadOutput& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string pictures = folder.file("pictures\x01");
    std::vector<std::string> args = {"-c", c.around, SKYVOLTA_REPLAY};
    for (const std::string& a : c.args) args.push_back(a == "PICTURES" ? pictures : a);
    const testing::ProcessResult result = runProcess("/bin/sh", args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_TRUE(result.err.starts_with("skyvolta-replay: ")) << result.err;
    EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
    // Whatever of the trace was written ends with the status the tool really exits with.
    if (!result.out.empty()) {
      EXPECT_EQ(lastLine(result.out),
                "{\"end\": \"quit\", \"exitStatus\": " + std::to_string(c.status) + "}");
    }
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(pictures, ignored)) {
      ADD_FAILURE() << "left behind: " << entry.path();
    }
  }
}

}  // namespace
}  // namespace skyvolta
