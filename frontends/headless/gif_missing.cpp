// GifMovie where giflib was not found at build time: every movie is refused at its start.

#include "frontends/headless/gif_movie.h"

namespace skyvolta {

GifMovie::~GifMovie() = default;

std::string GifMovie::open(const std::string&) {
  return "this build has no GIF support (giflib was not found)";
}

void GifMovie::add(const std::uint8_t*, std::int64_t) {}

std::string GifMovie::finish(std::int64_t) {
  return "this build has no GIF support (giflib was not found)";
}

}  // namespace skyvolta
