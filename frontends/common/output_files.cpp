#include "frontends/common/output_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace skyvolta {
namespace {

std::string reason(int error) {
  return std::strerror(error);
}

// Opens a new file named after `path` that no one else uses, beside it, for writing; -1 with
// errno set when none can be made. Hidden, so that listings of the pictures show whole ones only.
int openTemporary(const std::string& path, std::string& name) {
  const std::filesystem::path whole(path);
  const std::string stem = (whole.parent_path() / ("." + whole.filename().string())).string();
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = stem + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".part";
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

std::string prepareOutputFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return "cannot create the folder: " + error.message();
  if (!std::filesystem::is_directory(folder, error)) {
    return "cannot create the folder: " + (error ? error.message() : "a file has that name");
  }
  std::string probe;
  const int fd = openTemporary((std::filesystem::path(folder) / "write-test").string(), probe);
  if (fd < 0) return "cannot write in the folder: " + reason(errno);
  close(fd);
  unlink(probe.c_str());
  return {};
}

std::string replaceFile(const std::string& path,
                        const std::function<std::string(std::FILE*)>& write) {
  std::string temporary;
  const int fd = openTemporary(path, temporary);
  if (fd < 0) return reason(errno);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(fd);
    unlink(temporary.c_str());
    return reason(error);
  }
  std::string problem = write(file);
  // The last of the content may reach the disk only now, so a full disk may show only here.
  errno = 0;
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const int flushError = errno;
  const bool closed = std::fclose(file) == 0;
  const int closeError = errno;
  if (problem.empty() && !flushed) problem = reason(flushError != 0 ? flushError : EIO);
  if (problem.empty() && !closed) problem = reason(closeError);
  if (problem.empty() && std::rename(temporary.c_str(), path.c_str()) != 0) {
    problem = reason(errno);
  }
  if (!problem.empty()) unlink(temporary.c_str());
  return problem;
}

}  // namespace skyvolta
