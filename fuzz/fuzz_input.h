#pragma once

// Reads a fuzzer's bytes as the arguments of calls. Once the bytes run out every read gives 0, so
// any input, however short, is a complete run. Values are drawn half from the edges that matter
// here and half from the raw bits, so that the fuzzer reaches both quickly.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace skyvolta::fuzz {

// Reports a broken promise and stops, so that libFuzzer keeps the input that broke it.
[[noreturn]] inline void fail(const char* target, const char* what) {
  std::fprintf(stderr, "%s fuzz: %s\n", target, what);
  std::abort();
}

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ == size_; }

  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }

  // Little-endian; the reads are sequenced, as the operands of | are not.
  std::uint16_t u16() {
    const std::uint16_t low = byte();
    return static_cast<std::uint16_t>(low | byte() << 8);
  }

  std::uint32_t u32() {
    const std::uint32_t low = u16();
    return low | std::uint32_t{u16()} << 16;
  }

  std::uint64_t u64() {
    const std::uint64_t low = u32();
    return low | std::uint64_t{u32()} << 32;
  }

  // Up to `count` of the remaining bytes.
  std::string_view bytes(std::size_t count) {
    const std::size_t n = count < size_ - at_ ? count : size_ - at_;
    const std::string_view taken(reinterpret_cast<const char*>(data_ + at_), n);
    at_ += n;
    return taken;
  }

  // Any float: an edge of the screen or of the number line, a small whole or half number, or raw
  // bits (every NaN, infinity and subnormal included).
  float coordinate() {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kMax = std::numeric_limits<float>::max();
    constexpr float kTiny = std::numeric_limits<float>::denorm_min();
    constexpr float kEdges[] = {
        kNaN,   -kInf,  kInf,   0.0f,     -0.0f,    -0.5f,     0.5f,          1.5f,
        319.0f, 319.5f, 320.0f, 199.0f,   199.5f,   200.0f,    302.0f,        303.0f,
        189.0f, 190.0f, -1.0f,  32767.5f, 32768.0f, -32769.0f, 2147483648.0f, -2147483904.0f,
        1e30f,  -1e30f, kMax,   -kMax,    kTiny};
    switch (byte() % 4) {
      case 0:
        return kEdges[byte() % std::size(kEdges)];
      case 1:
        return static_cast<float>(static_cast<std::int16_t>(u16()));
      case 2:
        return static_cast<float>(static_cast<std::int16_t>(u16())) + 0.5f;
      default:
        return std::bit_cast<float>(u32());
    }
  }

  // Any int: a small number around the ranges the services take, an edge, or raw bits.
  int integer() {
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kEdges[] = {0, 1, -1, 15, 16, 24, 25, 26, 40, 41, 42, 255, 256, 271, kMin, kMax};
    switch (byte() % 3) {
      case 0:
        return kEdges[byte() % std::size(kEdges)];
      case 1:
        return static_cast<int>(byte()) - 64;
      default:
        return static_cast<int>(u32());
    }
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace skyvolta::fuzz
