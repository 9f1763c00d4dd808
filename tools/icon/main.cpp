// Writes the program's icon, the jet picture on a transparent square, as a PNG.
// Usage: skyvolta-icon OUTPUT.png [SIZE]

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/sprites.h"
#include "services/platform/window_shape.h"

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
  std::vector<std::uint8_t> colours;
  for (const auto& row : kPictureTables[2]) {
    for (int c : row) colours.push_back(static_cast<std::uint8_t>(c));
  }
  const std::vector<std::uint32_t> argb =
      iconPixels(colours.data(), kPictureColumns, kPictureRows, size);

  std::vector<png_byte> rgba;
  for (const std::uint32_t p : argb) {
    rgba.push_back(static_cast<png_byte>(p >> 16));
    rgba.push_back(static_cast<png_byte>(p >> 8));
    rgba.push_back(static_cast<png_byte>(p));
    rgba.push_back(static_cast<png_byte>(p >> 24));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(size);
  image.height = static_cast<png_uint_32>(size);
  image.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&image, argv[1], 0, rgba.data(), 0, nullptr)) {
    std::fprintf(stderr, "skyvolta-icon: %s: %s\n", argv[1], image.message);
    return 1;
  }
  return 0;
}
