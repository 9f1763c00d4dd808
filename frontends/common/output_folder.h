#pragma once

// A folder a tool fills with files, checked before the tool does its work, so that a folder that
// cannot take them is refused at once rather than after the work.

#include <string>

namespace skyvolta {

// Makes `folder` and its parents unless they exist, then makes and removes a file in it.
// Returns "" when files can be written there, else why not, as "cannot ...: REASON".
std::string prepareOutputFolder(const std::string& folder);

}  // namespace skyvolta
