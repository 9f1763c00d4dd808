/*
 * Creates the folder if needed, then proves it usable by opening a probe file, since a folder that
 * exists may still refuse new files.
 */
#include "frontends/common/output_folder.h"

#include <filesystem>
#include <system_error>

#include "frontends/common/file_in_place.h"

namespace skyvolta {

std::string prepareOutputFolder(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return "cannot create the folder: " + error.message();
  if (!std::filesystem::is_directory(folder, error)) {
    // For a plain file is_directory() returns false and leaves `error` clear, so that case needs
    // its own words.
    return "cannot create the folder: " + (error ? error.message() : "a file has that name");
  }
  // Only its temporary file is made, and removed again.
  FileInPlace probe;
  if (const std::string why = probe.open((std::filesystem::path(folder) / "write-test").string());
      !why.empty()) {
    return "cannot write in the folder: " + why;
  }
  probe.abandon();
  return {};
}

}  // namespace skyvolta
