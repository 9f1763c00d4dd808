/*
 * Scales the page in two passes. setShape() works out with smoothTaps() which source pixels each
 * output column and row shows, and must come before draw(). draw() first stretches the changed
 * source rows across into wide_, then blends or copies those rows down into the output. Because
 * wide_ keeps the unchanged rows from earlier calls, a small change costs only the part it
 * reaches.
 */
#include "frontends/sdl/scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace skyvolta {
namespace {

// `a` with `w` 256ths of `b`, each channel rounded; opaque.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  // Red and blue are worked out in one word, 16 bits apart. A channel reaches at most 255 * 256 +
  // 128 = 65408, so blue never carries into red. Blue 0 with 64 256ths of 255 gives (16320 + 128)
  // >> 8 = 64.
  const std::uint32_t redBlue = ((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8;
  const std::uint32_t green = ((a & 0xFF00u) * v + (b & 0xFF00u) * w + 0x8000u) >> 8;
  return 0xFF000000u | (redBlue & 0xFF00FFu) | (green & 0xFF00u);
}

// `to` = `a` with `w` 256ths of `b`, pixel by pixel: the rows on a boundary between page rows.
void mixRow(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* to, std::size_t n,
            std::uint32_t w) {
  std::size_t i = 0;
#if defined(__SSE2__)
  // Four pixels at a time, each channel in 16 bits: 255 * 256 + 128 still fits.
  const __m128i zero = _mm_setzero_si128();
  const __m128i ofB = _mm_set1_epi16(static_cast<short>(w));
  const __m128i ofA = _mm_set1_epi16(static_cast<short>(256 - w));
  const __m128i half = _mm_set1_epi16(128);
  const auto blend = [&](__m128i x, __m128i y) {
    const __m128i sum = _mm_add_epi16(_mm_mullo_epi16(x, ofA), _mm_mullo_epi16(y, ofB));
    // The sum can pass 32767, so the shift must be the logical one; an arithmetic shift would take
    // it for negative.
    return _mm_srli_epi16(_mm_add_epi16(sum, half), 8);
  };
  for (; i + 4 <= n; i += 4) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i low = blend(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
    const __m128i high = blend(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(low, high));
  }
#endif
  // The last one to three pixels, or the whole row without SSE2, rounded the same way so that no
  // seam shows.
  for (; i < n; ++i) to[i] = mix(a[i], b[i], w);
}

// The first and last of `taps` that read any of the source pixels [from, to); taps only ever
// move forward. Returns false when none does.
bool tapsReading(const std::vector<Tap>& taps, int from, int to, int& first, int& last) {
  // A tap with a weight also reads the pixel after `first`. For taps {0,0}, {0,128}, {1,0} and
  // source pixel 1 alone, the result is 1 to 2: the blended tap counts as well. When the picture
  // is smaller than the page, a pixel may have no tap at all.
  const int n = static_cast<int>(taps.size());
  first = 0;
  while (first < n && taps[first].first + (taps[first].weight > 0 ? 1 : 0) < from) ++first;
  last = n - 1;
  while (last >= first && taps[last].first >= to) --last;
  return first <= last;
}

}  // namespace

// For source 2, step 2, target 3, enlarged is 4 and twice is 6. The middle pixel has at = 9, so
// whole 1 and rest 3: it lies between the two source pixels and gets weight 128. The outer two
// fall within one source pixel each, giving {0,0}, {0,128}, {1,0}.
std::vector<Tap> smoothTaps(int source, int step, int target) {
  std::vector<Tap> taps(static_cast<std::size_t>(std::max(0, target)));
  if (source <= 0 || step <= 0 || target <= 0) return taps;
  const long long enlarged = static_cast<long long>(source) * step;
  const long long twice = 2LL * target;
  for (int x = 0; x < target; ++x) {
    // The enlarged pixel under this output pixel's centre, (x + 1/2) * enlarged / target - 1/2,
    // as a whole part and a remainder over `twice`.
    const long long at = (2LL * x + 1) * enlarged - target;
    // Negative when the target is larger than the enlarged source: the first centres lie before
    // pixel 0 and are held there.
    long long whole = at < 0 ? 0 : at / twice;
    long long rest = at < 0 ? 0 : at % twice;
    // The last enlarged pixel has no neighbour. Dropping the remainder keeps the weight 0, so
    // draw() never reads past the source's edge.
    if (whole >= enlarged - 1) whole = enlarged - 1, rest = 0;
    Tap& tap = taps[static_cast<std::size_t>(x)];
    tap.first = static_cast<int>(whole / step);
    // Within one enlarged source pixel, both neighbours show the same colour.
    if (rest == 0 || (whole + 1) / step == tap.first) continue;
    const int weight = static_cast<int>((rest * 256 + twice / 2) / twice);
    // Rounding can reach a full 256: with twice = 2000 and rest = 1999 it does. The next pixel
    // then stands alone, and it exists because whole was held below the last one.
    if (weight >= 256) {
      ++tap.first;
    } else {
      tap.weight = weight;
    }
  }
  return taps;
}

void PictureScaler::setShape(Size output, Rect picture, Size step) {
  output_ = output;
  picture_ = picture;
  columns_ = smoothTaps(source_.width, step.width, picture.width);
  rows_ = smoothTaps(source_.height, step.height, picture.height);
  // This clears the stretched rows, so whole_ has to make the next draw() fill them all again.
  wide_.assign(static_cast<std::size_t>(source_.height) *
                   static_cast<std::size_t>(std::max(0, picture.width)),
               0);
  whole_ = true;
}

Rect PictureScaler::draw(const std::uint32_t* source, Rect changed, std::uint32_t* out, int pitch) {
  if (picture_.width <= 0 || picture_.height <= 0) return {};
  if (whole_) changed = {0, 0, source_.width, source_.height};
  const int left = std::max(0, changed.x), top = std::max(0, changed.y);
  const int right = std::min(source_.width, changed.x + changed.width);
  const int bottom = std::min(source_.height, changed.y + changed.height);
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  if (left >= right || top >= bottom || !tapsReading(columns_, left, right, x0, x1) ||
      !tapsReading(rows_, top, bottom, y0, y1)) {
    return {};
  }
  // Cleared only once something will be drawn; the empty returns above leave the full redraw
  // pending.
  whole_ = false;

  const std::size_t width = static_cast<std::size_t>(picture_.width);
  for (int r = top; r < bottom; ++r) {
    const std::uint32_t* in = source + static_cast<std::size_t>(r) * source_.width;
    std::uint32_t* wide = wide_.data() + static_cast<std::size_t>(r) * width;
    for (int x = x0; x <= x1; ++x) {
      const Tap t = columns_[static_cast<std::size_t>(x)];
      // The test is needed for more than speed: at the last column in[t.first + 1] would belong to
      // the next row or lie past the end.
      wide[x] = t.weight == 0
                    ? in[t.first]
                    : mix(in[t.first], in[t.first + 1], static_cast<std::uint32_t>(t.weight));
    }
  }
  const std::size_t span = static_cast<std::size_t>(x1 - x0 + 1);
  // A boundary row may blend a changed source row with an unchanged one, which is still in wide_
  // from an earlier draw.
  for (int y = y0; y <= y1; ++y) {
    const Tap t = rows_[static_cast<std::size_t>(y)];
    const std::uint32_t* a = wide_.data() + static_cast<std::size_t>(t.first) * width + x0;
    std::uint32_t* to = out + static_cast<std::size_t>(picture_.y + y) * pitch + picture_.x + x0;
    if (t.weight == 0) {
      std::memcpy(to, a, span * sizeof(std::uint32_t));
      continue;
    }
    mixRow(a, a + width, to, span, static_cast<std::uint32_t>(t.weight));
  }
  return {picture_.x + x0, picture_.y + y0, x1 - x0 + 1, y1 - y0 + 1};
}

// Leaves the picture's own pixels alone. With an output 1000 wide and a picture of 800 at x = 100,
// columns 0 to 99 and 900 to 999 are painted; without a picture, every row is painted in full.
void PictureScaler::drawBars(std::uint32_t* out, int pitch) const {
  const std::uint32_t black = 0xFF000000u;
  for (int y = 0; y < output_.height; ++y) {
    std::uint32_t* row = out + static_cast<std::size_t>(y) * pitch;
    if (y < picture_.y || y >= picture_.y + picture_.height || picture_.width <= 0) {
      std::fill(row, row + output_.width, black);
      continue;
    }
    std::fill(row, row + picture_.x, black);
    std::fill(row + picture_.x + picture_.width, row + output_.width, black);
  }
}

}  // namespace skyvolta
