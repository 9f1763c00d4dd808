// Writes the program's icon, the jet picture on a transparent square, as a PNG.
// Usage: skyvolta-icon OUTPUT.png [SIZE]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontends/common/icon.h"
#include "frontends/common/png_file.h"
#include "game/sprites.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: skyvolta-icon OUTPUT.png [SIZE]\n");
    return 2;
  }
  const int size = argc == 3 ? std::atoi(argv[2]) : 64;
  if (size < 1 || size > 1024) {
    std::fprintf(stderr, "skyvolta-icon: the size must be 1 to 1024\n");
    return 2;
  }
  using namespace skyvolta;
  const auto jet = pictureColours(kJetTable);
  const std::vector<std::uint32_t> argb =
      iconPixels(jet.data(), kPictureColumns, kPictureRows, size);
  const std::string error = writePng(argv[1], argb.data(), size, size, true);
  if (!error.empty()) {
    std::fprintf(stderr, "skyvolta-icon: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}
