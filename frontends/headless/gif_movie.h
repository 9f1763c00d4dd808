#pragma once

// The shown pages as an animated GIF that plays at the game's pace. Each page is held for its own
// time on the game's clock; a page shown for less than 20 ms is merged into the next (browsers
// slow shorter frames down), and a page like the one before only lengthens it. The 16 colours
// are the GIF's palette, and each frame stores only the rectangle that changed, so that a whole
// game stays small. The file is written as the pages come, under a temporary name beside its
// place, and put in place at the end.

#include <array>
#include <cstdint>
#include <string>

#include "frontends/common/file_in_place.h"
#include "platform/platform.h"

struct GifFileType;

namespace skyvolta {

class GifMovie {
 public:
  // No frame is held for less.
  static constexpr std::int64_t kShortestFrame = 20'000'000;

  GifMovie() = default;
  GifMovie(const GifMovie&) = delete;
  GifMovie& operator=(const GifMovie&) = delete;
  // A movie not finished is removed; a file already at its place is kept.
  ~GifMovie();

  // Starts the movie at `path`. Empty when it can be written, else the reason.
  std::string open(const std::string& path);
  // A page of colour numbers shown from `time` (nanoseconds on the game's clock) on.
  void add(const std::uint8_t* page, std::int64_t time);
  // The last page is held until `time`, the game's end; the movie is put in place. Empty when
  // the whole file was written, else the reason of the first failure.
  std::string finish(std::int64_t time);

 private:
  using Page = std::array<std::uint8_t, kPageSize>;

  // Writes the held page as a frame lasting until `end`.
  void writeHeld(std::int64_t end);
  void fail(int gifError);

  FileInPlace file_;
  GifFileType* gif_ = nullptr;
  std::string failure_;
  bool started_ = false;   // a page is held
  bool wroteOne_ = false;  // a frame was written: written_ is what the movie shows
  std::int64_t firstTime_ = 0;
  std::int64_t heldFrom_ = 0;
  Page held_{};     // the page shown now, not yet written
  Page written_{};  // what the frames written so far add up to
};

}  // namespace skyvolta
