#include "frontends/common/file_in_place.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace skyvolta {

FileInPlace::~FileInPlace() {
  abandon();
}

std::string FileInPlace::open(const std::string& path) {
  abandon();
  if (path.empty()) return "no file name";
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) return "it is a folder";
  if (exists && !S_ISREG(existing.st_mode)) return "it is not a regular file";
  // Renaming over a file would replace it even where it may not be written.
  if (exists && ::access(path.c_str(), W_OK) != 0) return std::strerror(errno);

  // The same name with a few more characters, in the same folder, so that the rename stays on
  // one file system.
  const std::string base = path + "." + std::to_string(::getpid());
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary_ = base + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + ".part";
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    error = errno;
    if (error != EEXIST) break;
  }
  if (fd_ < 0) {
    temporary_.clear();
    return std::strerror(error);
  }
  // A file put in place of another keeps the other's permissions.
  if (exists) ::fchmod(fd_, existing.st_mode & 07777);
  path_ = path;
  failure_.clear();
  return "";
}

bool FileInPlace::write(std::string_view bytes) {
  if (fd_ < 0) return false;
  if (!failure_.empty()) return false;
  while (!bytes.empty()) {
    const ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno == EINTR) continue;
      failure_ = std::strerror(errno);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

std::string FileInPlace::commit(Durable durable) {
  if (fd_ < 0) return "the file was not opened";
  std::string failure = failure_;
  // On disk before the rename, so that a crash of the machine cannot leave an empty file in place.
  if (failure.empty() && durable == Durable::kYes && ::fsync(fd_) != 0 && errno != EINVAL) {
    failure = std::strerror(errno);
  }
  if (::close(fd_) != 0 && failure.empty()) failure = std::strerror(errno);
  fd_ = -1;
  if (failure.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) {
    failure = std::strerror(errno);
  }
  if (!failure.empty()) {
    ::unlink(temporary_.c_str());
  }
  temporary_.clear();
  return failure;
}

void FileInPlace::abandon() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace skyvolta
