/*
 * Turns a page of one-byte pixels into escape sequences that show it as an image in the terminal.
 * setScreen() works out the picture's size and place and which page column and row each picture
 * pixel comes from, so it has to come before draw() can produce anything. draw() compares the page
 * with the last one sent, has png() scale, pack and compress it, then wraps the result in base64
 * and cuts it into chunks. The row and deflate buffers are members and are reused from one page to
 * the next.
 */
#include "frontends/terminal/kitty_picture.h"

#include <zlib.h>

#include <cstring>

#include "platform/palette.h"
#include "platform/platform.h"

namespace skyvolta {
namespace {

// The protocol carries at most this much base64 in one escape sequence.
constexpr std::size_t kChunk = 4096;

void appendBig32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the data alone, while the CRC covers the type and the data. The pointer for
// the CRC is taken only after both appends, since growing the string may move its bytes.
void appendChunk(std::string& png, const char* type, const std::uint8_t* data, std::size_t size) {
  appendBig32(png, static_cast<std::uint32_t>(size));
  const std::size_t start = png.size();
  png.append(type, 4);
  png.append(reinterpret_cast<const char*>(data), size);
  const auto* typed = reinterpret_cast<const Bytef*>(png.data() + start);
  appendBig32(png, static_cast<std::uint32_t>(crc32(0, typed, static_cast<uInt>(size + 4))));
}

void appendBase64(std::string& out, std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  const auto at = [&](std::size_t k) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k]));
  };
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = at(i) << 16 | at(i + 1) << 8 | at(i + 2);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += kDigits[v & 63];
  }
  // One or two bytes left over are padded to a full group of four: the single byte 0x4D gives 19,
  // 16 and two pads, "TQ==".
  if (i < bytes.size()) {
    const std::uint32_t v = at(i) << 16 | (i + 1 < bytes.size() ? at(i + 1) << 8 : 0);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += '=';
  }
}

void appendDelete(std::string& out, std::uint32_t image) {
  out += "\x1b_Ga=d,d=I,i=";
  appendDecimal(out, static_cast<int>(image));
  out += ",q=2\x1b\\";
}

}  // namespace

void KittyPicture::setScreen(const TerminalScreen& screen) {
  picture_ = pixelPicture(screen, screen.rows, {});
  columnFrom_ = nearestSources(picture_.width, kScreenWidth);
  rowFrom_ = nearestSources(picture_.height, kScreenHeight);
  // The last page was sent at the old size or place, so even an unchanged page must be drawn
  // again.
  valid_ = false;
}

std::string KittyPicture::png(const std::uint8_t* page) {
  const int width = picture_.width, height = picture_.height;
  // A filter byte, then two pixels a byte rounded up: a width of 5 takes 1 + 3 bytes.
  const std::size_t stride = 1 + static_cast<std::size_t>(width + 1) / 2;
  raw_.resize(stride * static_cast<std::size_t>(height));
  int before = -1;
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = raw_.data() + stride * static_cast<std::size_t>(y);
    const int from = rowFrom_[static_cast<std::size_t>(y)];
    if (from == before) {
      // The same page row again: filtered as "like the row above", it is all zeros.
      row[0] = 2;
      std::memset(row + 1, 0, stride - 1);
      continue;
    }
    before = from;
    row[0] = 0;
    const std::uint8_t* source = page + from * kScreenWidth;
    for (int x = 0; x < width; x += 2) {
      // The left pixel goes in the high half: colours 3 and 12 make 0x3C. An odd width leaves the
      // last low half zero.
      const int high = source[columnFrom_[static_cast<std::size_t>(x)]] & 15;
      const int low = x + 1 < width ? source[columnFrom_[static_cast<std::size_t>(x) + 1]] & 15 : 0;
      row[1 + x / 2] = static_cast<std::uint8_t>(high << 4 | low);
    }
  }

  // Runs of one byte are nearly all there is, and run-length matching finds them quickest.
  z_stream z{};
  deflateInit2(&z, 1, Z_DEFLATED, 15, 8, Z_RLE);
  // Room for the worst case, so that one deflate() call can finish the whole stream.
  deflated_.resize(deflateBound(&z, static_cast<uLong>(raw_.size())));
  z.next_in = raw_.data();
  z.avail_in = static_cast<uInt>(raw_.size());
  z.next_out = deflated_.data();
  z.avail_out = static_cast<uInt>(deflated_.size());
  deflate(&z, Z_FINISH);
  const std::size_t deflatedSize = deflated_.size() - z.avail_out;
  deflateEnd(&z);

  std::string png = "\x89PNG\r\n\x1a\n";
  // The last three bytes stay zero: deflate, the standard row filters, no interlacing.
  std::uint8_t header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    header[4 + i] = static_cast<std::uint8_t>(height >> (24 - 8 * i));
  }
  header[8] = 4;  // bits a pixel
  header[9] = 3;  // indexed colour
  appendChunk(png, "IHDR", header, sizeof header);
  std::uint8_t palette[16 * 3];
  for (int c = 0; c < 16; ++c) {
    palette[3 * c] = static_cast<std::uint8_t>(kPalette[static_cast<std::size_t>(c)] >> 16);
    palette[3 * c + 1] = static_cast<std::uint8_t>(kPalette[static_cast<std::size_t>(c)] >> 8);
    palette[3 * c + 2] = static_cast<std::uint8_t>(kPalette[static_cast<std::size_t>(c)]);
  }
  appendChunk(png, "PLTE", palette, sizeof palette);
  appendChunk(png, "IDAT", deflated_.data(), deflatedSize);
  appendChunk(png, "IEND", nullptr, 0);
  return png;
}

void KittyPicture::draw(const std::uint8_t* page, std::string& out) {
  if (picture_.width <= 0 || picture_.height <= 0) return;
  // Without valid_, last_ may not match what the terminal shows, so it is not compared.
  if (valid_ && std::memcmp(page, last_.data(), last_.size()) == 0) return;
  std::string encoded;
  appendBase64(encoded, png(page));
  const std::uint32_t image = second_ ? kFirstImage : kSecondImage;
  const std::uint32_t before = second_ ? kSecondImage : kFirstImage;

  out += "\x1b[";
  appendDecimal(out, picture_.row + 1);
  out += ';';
  appendDecimal(out, picture_.column + 1);
  out += 'H';
  // Sent and shown where the cursor is, which stays; no answer wanted.
  for (std::size_t at = 0; at < encoded.size(); at += kChunk) {
    // kChunk is a multiple of four, so no base64 group is split. 10000 characters go as 4096, 4096
    // and 1808, with m=1, 1 and 0; exactly 8192 end with m=0 on the second chunk.
    const bool more = at + kChunk < encoded.size();
    out += "\x1b_G";
    // Only the first chunk carries the image's keys; the later ones just continue it.
    if (at == 0) {
      out += "a=T,f=100,q=2,C=1,p=1,i=";
      appendDecimal(out, static_cast<int>(image));
      out += ',';
    }
    out += more ? "m=1;" : "m=0;";
    out.append(encoded, at, kChunk);
    out += "\x1b\\";
  }
  appendDelete(out, before);
  second_ = !second_;
  std::memcpy(last_.data(), page, last_.size());
  valid_ = true;
}

// Names both images, whichever is shown. valid_ stays as it was, so drawing the same page
// afterwards sends nothing until invalidate() or setScreen() is called.
std::string KittyPicture::farewell() const {
  std::string out;
  appendDelete(out, kFirstImage);
  appendDelete(out, kSecondImage);
  return out;
}

}  // namespace skyvolta
