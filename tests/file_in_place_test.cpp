// Files written beside their place and renamed into it: what a crash leaves, what a failure keeps.

#include "frontends/common/file_in_place.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "tests/support/process.h"

namespace skyvolta {
namespace {

using testing::readWhole;
using testing::ScratchFolder;

TEST(FileInPlace, WhatCannotBeWrittenIsRefusedAtOpen) {
  ScratchFolder folder;
  ASSERT_TRUE(folder.ok());
  // This folder serves twice: as a path that must be refused, and as a place that must still be
  // empty after the loop.
  std::filesystem::create_directory(folder.file("sub"));
  struct Case {
    std::string path;
    const char* want;
  };
  const Case cases[] = {
      {folder.file("no-such-folder/game.keys"), "No such file or directory"},
      {folder.file("sub"), "it is a folder"},
      {"/dev/null", "it is not a regular file"},
      {"", "no file name"},
  };
  for (const Case& c : cases) {
    FileInPlace file;
    // open returns the reason as text, and an empty string means success.
    EXPECT_EQ(file.open(c.path), c.want) << c.path;
    EXPECT_FALSE(file.isOpen());
  }
  EXPECT_EQ(std::filesystem::directory_iterator(folder.file("sub")),
            std::filesystem::directory_iterator())
      << "nothing left behind";
}

TEST(FileInPlace, TheOldFileStaysUntilTheNewOneIsComplete) {
  ScratchFolder folder;
  const std::string path = folder.write("game.keys", "old\n");
  ::chmod(path.c_str(), 0640);
  FileInPlace file;
  ASSERT_EQ(file.open(path), "");
  // Taken while the file is open, so that its disappearance can be checked after the commit.
  const std::string temporary = file.temporaryPath();
  // A rename replaces a file in one step only within one file system, so the temporary file has to
  // sit in the same folder as its target.
  EXPECT_EQ(std::filesystem::path(temporary).parent_path(),
            std::filesystem::path(path).parent_path());
  ASSERT_TRUE(file.write("CLOCK 1.00\n"));
  ASSERT_TRUE(file.write("0 enter\n"));
  // What a crash now would leave: the lines so far beside the old file.
  EXPECT_EQ(readWhole(temporary), "CLOCK 1.00\n0 enter\n");
  EXPECT_EQ(readWhole(path), "old\n");
  EXPECT_EQ(file.commit(), "");
  EXPECT_EQ(readWhole(path), "CLOCK 1.00\n0 enter\n");
  EXPECT_FALSE(std::filesystem::exists(temporary));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode, leaving the 0640 set on the old file above.
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the permissions of the file it replaced";
}

TEST(FileInPlace, AnAbandonedOrFailedFileLeavesTheOldOneAsItWas) {
  ScratchFolder folder;
  const std::string path = folder.write("game.keys", "old\n");
  // Declared outside the block because the path is needed after the FileInPlace is destroyed.
  std::string temporary;
  {
    FileInPlace file;
    ASSERT_EQ(file.open(path), "");
    temporary = file.temporaryPath();
    file.write("new\n");
  }  // the program ends without putting it in place
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_EQ(readWhole(path), "old\n");

  // A file size limit makes a write fail as a full disk would; commit then says why.
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // Passing the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write fail with an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Copying the old limits keeps the hard limit, so the soft one can be raised again afterwards.
  rlimit small = before;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  FileInPlace failing;
  ASSERT_EQ(failing.open(path), "");
  temporary = failing.temporaryPath();
  // 5000 bytes cannot fit under the limit of 4096. The results are kept in variables and checked
  // only once the limit and the handler are restored, because both apply to the whole process.
  const bool wrote = failing.write(std::string(5000, 'k'));
  const bool wroteAfter = failing.write("more\n");
  const std::string reason = failing.commit();
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(wrote);
  EXPECT_FALSE(wroteAfter);
  EXPECT_EQ(reason, "File too large");
  EXPECT_FALSE(std::filesystem::exists(temporary));
  EXPECT_EQ(readWhole(path), "old\n");
}

}  // namespace
}  // namespace skyvolta
