#pragma once

// Where the game's keys come from and where they go, as the command line asks: the player's keys
// or a watched key script, and a recording of them. Any front-end puts it over its display; the
// files are opened before anything starts, so that a bad one stops the program at once.

#include <memory>
#include <string>

#include "frontends/common/file_in_place.h"
#include "frontends/common/key_script.h"
#include "platform/platform.h"

namespace skyvolta {

class RecordingPlatform;
class WatchingPlatform;

class KeySource {
 public:
  KeySource();
  ~KeySource();

  // Reads the script to watch and opens the recording, either path empty when not asked for.
  // Empty when both are ready, else one line saying what is wrong (the program ends, status 2).
  std::string open(const std::string& watchFile, const std::string& recordFile);
  // The platform to run the game on: `display` itself, or under the watch and the recorder.
  // Valid while `display` and this object live; call once.
  Platform& over(Platform& display);
  // Puts the recording in place once the game has ended. Empty when done or when there is no
  // recording, else one line saying what went wrong (the program ends, status 1).
  std::string finish();

 private:
  std::string watchFile_, recordFile_;
  KeyScript script_;
  FileInPlace record_;
  std::unique_ptr<WatchingPlatform> watching_;
  std::unique_ptr<RecordingPlatform> recording_;
};

}  // namespace skyvolta
