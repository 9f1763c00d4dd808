/*
 * Converts a page through the palette, either pixel by pixel from a table or sixteen at a time
 * with SSSE3 where the processor has it. Both routes build their lookup tables from the same
 * palette at compile time and must give identical pixels. The list of usable converters is ordered
 * by preference, and pageToRgb32() settles on its first entry.
 */
#include "frontends/common/pixels.h"

#include <array>

#include "platform/palette.h"
#include "platform/platform.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SKYVOLTA_X86 1
#endif

namespace skyvolta {
namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;

constexpr std::array<std::uint32_t, 16> kPixels = [] {
  std::array<std::uint32_t, 16> table{};
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = kOpaque | kPalette[i];
  return table;
}();

void convertEach(const std::uint8_t* page, std::uint32_t* out) {
  // The mask keeps the index inside the table: 0x1F reads entry 15.
  for (int i = 0; i < kPageSize; ++i) out[i] = kPixels[page[i] & 15];
}

#ifdef SKYVOLTA_X86
// One byte of every palette entry: shift 0 is blue, 8 green, 16 red.
constexpr std::array<std::uint8_t, 16> channel(int shift) {
  std::array<std::uint8_t, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // The cast keeps the low byte alone, so an entry of 0xAA5500 shifted by 8 gives 0x55.
    bytes[i] = static_cast<std::uint8_t>(kPalette[i] >> shift);
  }
  return bytes;
}
constexpr std::array<std::uint8_t, 16> kBlue = channel(0);
constexpr std::array<std::uint8_t, 16> kGreen = channel(8);
constexpr std::array<std::uint8_t, 16> kRed = channel(16);

// Sixteen pixels at a time: a byte shuffle looks up each channel of all sixteen colours in one
// step, and interleaving the channels gives the pixels in memory order (blue, green, red, alpha).
__attribute__((target("ssse3"))) void convertSsse3(const std::uint8_t* page, std::uint32_t* out) {
  const __m128i blue = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kBlue.data()));
  const __m128i green = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kGreen.data()));
  const __m128i red = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRed.data()));
  const __m128i alpha = _mm_set1_epi8(-1);
  // The shuffle writes zero for an index byte with its top bit set, so colours are masked first to
  // match convertEach().
  const __m128i low4 = _mm_set1_epi8(15);
  // The loop has no tail: a remainder would make the last step run past both buffers.
  static_assert(kPageSize % 16 == 0);
  for (int i = 0; i < kPageSize; i += 16) {
    const __m128i colours =
        _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(page + i)), low4);
    const __m128i b = _mm_shuffle_epi8(blue, colours);
    const __m128i g = _mm_shuffle_epi8(green, colours);
    const __m128i r = _mm_shuffle_epi8(red, colours);
    // Pairs of bytes form first, b0 g0 b1 g1 and r0 FF r1 FF; joining them as 16-bit units then
    // gives b0 g0 r0 FF, which is 0xFFRRGGBB in little-endian order.
    const __m128i bgLow = _mm_unpacklo_epi8(b, g), bgHigh = _mm_unpackhi_epi8(b, g);
    const __m128i raLow = _mm_unpacklo_epi8(r, alpha), raHigh = _mm_unpackhi_epi8(r, alpha);
    auto* to = reinterpret_cast<__m128i*>(out + i);
    _mm_storeu_si128(to, _mm_unpacklo_epi16(bgLow, raLow));
    _mm_storeu_si128(to + 1, _mm_unpackhi_epi16(bgLow, raLow));
    _mm_storeu_si128(to + 2, _mm_unpacklo_epi16(bgHigh, raHigh));
    _mm_storeu_si128(to + 3, _mm_unpackhi_epi16(bgHigh, raHigh));
  }
}
#endif

std::vector<PageConverter> available() {
  std::vector<PageConverter> converters;
#ifdef SKYVOLTA_X86
  __builtin_cpu_init();
  if (__builtin_cpu_supports("ssse3")) converters.push_back({"ssse3", convertSsse3});
#endif
  // Added unconditionally, so the list is never empty and front() is valid.
  converters.push_back({"table", convertEach});
  return converters;
}

}  // namespace

std::vector<PageConverter> pageConverters() {
  return available();
}

void pageToRgb32(const std::uint8_t* page, std::uint32_t* out) {
  // The choice is made once, on the first call; the copied function pointer outlives the temporary
  // list.
  static const auto convert = available().front().convert;
  convert(page, out);
}

}  // namespace skyvolta
