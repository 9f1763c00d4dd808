/*
 * Loads the script to watch and opens the recording, then wraps the display in the platforms these
 * need, and finally commits the recording. over() decides what to wrap from the state open()
 * leaves behind, so open() comes first.
 */
#include "frontends/common/key_source.h"

#include <cctype>

#include "frontends/common/recording_platform.h"
#include "frontends/common/watching_platform.h"

namespace skyvolta {
namespace {

// Control bytes of file names as '?', so that a message stays one line.
std::string oneLine(std::string text) {
  for (char& c : text) {
    if (std::iscntrl(static_cast<unsigned char>(c))) c = '?';
  }
  return text;
}

}  // namespace

// Defined here, where both platform classes are complete, because unique_ptr needs the full type
// to delete its object and the header only declares them.
KeySource::KeySource() = default;
KeySource::~KeySource() = default;

std::string KeySource::open(const std::string& watchFile, const std::string& recordFile) {
  watchFile_ = watchFile;
  recordFile_ = recordFile;
  if (!watchFile.empty()) {
    script_ = loadKeyScript(watchFile);
    if (!script_.error.empty()) return oneLine(script_.error);
  }
  if (!recordFile.empty()) {
    const std::string why = record_.open(recordFile);
    if (!why.empty()) return oneLine(recordFile + ": cannot write the recording: " + why);
  }
  return "";
}

Platform& KeySource::over(Platform& display) {
  Platform* platform = &display;
  if (!watchFile_.empty()) {
    watching_ = std::make_unique<WatchingPlatform>(*platform, script_);
    platform = watching_.get();
  }
  if (record_.isOpen()) {
    // The recorder goes outermost, around the watching platform if there is one. Its callback
    // holds `this`, so this object must stay in place while the recorder is used.
    recording_ = std::make_unique<RecordingPlatform>(
        *platform, [this](std::string_view line) { record_.write(line); });
    platform = recording_.get();
  }
  return *platform;
}

std::string KeySource::finish() {
  if (!record_.isOpen()) return "";
  const std::string why = record_.commit();
  if (why.empty()) return "";
  return oneLine(recordFile_ + ": cannot write the recording: " + why);
}

}  // namespace skyvolta
