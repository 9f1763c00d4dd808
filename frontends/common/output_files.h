#pragma once

// Files the tools write: where they go is checked before any work is done, and a file is never
// left half written, whatever stops the writing (a full disk, a quota, an unplugged drive).

#include <cstdio>
#include <functional>
#include <string>

namespace skyvolta {

// Makes `folder` and its parents unless they exist, then creates and removes a file in it.
// Returns "" when files can be written there, else why not, as "cannot ... : REASON".
std::string prepareOutputFolder(const std::string& folder);

// Writes `path` under a temporary name beside it and renames it into place once all of it is
// written, so that the path holds its old file or the whole new one. `write` writes the content
// and returns "" or what went wrong. Returns "" or the reason, the system's where it has one.
std::string replaceFile(const std::string& path,
                        const std::function<std::string(std::FILE*)>& write);

}  // namespace skyvolta
