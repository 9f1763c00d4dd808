#include "frontends/common/png_file.h"

#include <png.h>

#include <string_view>
#include <vector>

#include "frontends/common/file_in_place.h"

namespace skyvolta {
namespace {

// libpng reports a failure by calling this, which must not return; its own would also print the
// failure on stderr, where the tool says it in its own words.
[[noreturn]] void onPngError(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

void writeToFile(png_structp png, png_bytep data, png_size_t size) {
  auto* file = static_cast<FileInPlace*>(png_get_io_ptr(png));
  if (!file->write(std::string_view(reinterpret_cast<const char*>(data), size))) {
    png_error(png, "write");
  }
}
void flushNothing(png_structp) {}

// Encodes the picture into `file`; false when it could not be.
bool encode(FileInPlace& file, const std::uint32_t* pixels, int width, int height, bool withAlpha) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const int channels = withAlpha ? 4 : 3;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * channels);
  volatile bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png))) ok = false;
  if (ok) {
    png_set_write_fn(png, &file, writeToFile, flushNothing);
    png_set_compression_level(png, 3);  // pictures of flat colours: fast is as small
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* from = pixels + static_cast<std::size_t>(y) * width;
      png_byte* to = row.data();
      for (int x = 0; x < width; ++x, to += channels) {
        to[0] = static_cast<png_byte>(from[x] >> 16);
        to[1] = static_cast<png_byte>(from[x] >> 8);
        to[2] = static_cast<png_byte>(from[x]);
        if (withAlpha) to[3] = static_cast<png_byte>(from[x] >> 24);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return ok;
}

}  // namespace

std::string writePng(const std::string& path, const std::uint32_t* pixels, int width, int height,
                     bool withAlpha) {
  FileInPlace file;
  if (std::string why = file.open(path); !why.empty()) return why;
  if (!encode(file, pixels, width, height, withAlpha)) {
    // A write that failed says why; anything else is libpng's own trouble.
    std::string why = file.failure().empty() ? "the picture could not be encoded" : file.failure();
    file.abandon();
    return why;
  }
  // Pictures come by the thousand and can be made again: not worth a wait for the disk each.
  return file.commit(FileInPlace::Durable::kNo);
}

}  // namespace skyvolta
