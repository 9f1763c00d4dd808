#pragma once

// A file written under a temporary name beside its place and renamed into place when it is
// complete: until then a file already there stays as it was, and what was written so far is in
// the temporary file (NAME.PID.part), even if the program dies.

#include <string>
#include <string_view>

namespace skyvolta {

class FileInPlace {
 public:
  FileInPlace() = default;
  FileInPlace(const FileInPlace&) = delete;
  FileInPlace& operator=(const FileInPlace&) = delete;
  // Removes the temporary file unless it was put in place.
  ~FileInPlace();

  // Creates the temporary file beside `path`. Empty when it is ready for writing, else the
  // reason, in words: `path` is a folder, a file there may not be written, or the folder does
  // not take new files.
  std::string open(const std::string& path);
  // Hands all of `bytes` to the system before it returns; false once anything failed.
  bool write(std::string_view bytes);
  // Puts the file in place. Empty when done, else the reason of the first failure, the writes'
  // included; then the temporary file is removed and a file already at `path` is kept. A file
  // that can be made again (a picture) may skip `durable`, waiting for the disk before the rename
  // so that a crash of the machine cannot leave an empty file in place.
  enum class Durable : bool { kNo, kYes };
  std::string commit(Durable durable = Durable::kYes);
  // Removes the temporary file; a file already at `path` is kept.
  void abandon();

  bool isOpen() const { return fd_ >= 0; }
  // Why a write failed; empty while none has.
  const std::string& failure() const { return failure_; }
  const std::string& temporaryPath() const { return temporary_; }

 private:
  int fd_ = -1;
  std::string path_;
  std::string temporary_;
  std::string failure_;  // the first write failure
};

}  // namespace skyvolta
