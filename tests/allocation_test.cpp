// The game allocates nothing once it is started: whole scripted games on the headless machine,
// with every heap allocation counted from the first frame's keyboard poll until the program
// ends. This file replaces the global allocation functions, so it is an executable of its own.

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "frontends/headless/headless_platform.h"
#include "game/game.h"
#include "tests/support/forwarding_platform.h"
#include "tests/support/scripted_games.h"

namespace {

struct Counts {
  long news = 0;     // operator new, every form
  long mallocs = 0;  // malloc, calloc and realloc, for code that allocates without new
};

bool counting = false;
Counts counted;

void* allocate(std::size_t size) {
  if (counting) ++counted.news;
  return std::malloc(size == 0 ? 1 : size);
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  if (counting) ++counted.news;
  const auto align = static_cast<std::size_t>(alignment);
  return std::aligned_alloc(align, (size + align - 1) / align * align);
}

void* orThrow(void* p) {
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace

void* operator new(std::size_t size) {
  return orThrow(allocate(size));
}
void* operator new[](std::size_t size) {
  return orThrow(allocate(size));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
  return orThrow(allocateAligned(size, a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
  return orThrow(allocateAligned(size, a));
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocateAligned(size, a);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

// Counting malloc itself means standing in for the C library's: glibc lets a program do that and
// keeps its own under these names. The address sanitizer has its own malloc, so there only
// operator new is counted.
#if defined(__SANITIZE_ADDRESS__)
#define SKYVOLTA_COUNT_MALLOC 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SKYVOLTA_COUNT_MALLOC 0
#endif
#endif
#if !defined(SKYVOLTA_COUNT_MALLOC) && defined(__GLIBC__)
#define SKYVOLTA_COUNT_MALLOC 1
#endif

#if SKYVOLTA_COUNT_MALLOC
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void __libc_free(void* p);

void* malloc(std::size_t size) noexcept {
  if (counting) ++counted.mallocs;
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  if (counting) ++counted.mallocs;
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) noexcept {
  if (counting) ++counted.mallocs;
  return __libc_realloc(p, size);
}
void free(void* p) noexcept {
  __libc_free(p);
}
}
constexpr bool kCountsMalloc = true;
#else
constexpr bool kCountsMalloc = false;
#endif

namespace skyvolta {
namespace {

// The headless machine, counting from the first keyboard poll (the first frame's first step)
// until the display is given back, just before the program's end is thrown: throwing allocates.
class CountingPlatform final : public ForwardingPlatform {
 public:
  using ForwardingPlatform::ForwardingPlatform;

  void restoreDisplay() override {
    counting = false;
    ForwardingPlatform::restoreDisplay();
  }
  void pumpInput() override {
    if (!started_) counting = started_ = true;
    ForwardingPlatform::pumpInput();
  }

 private:
  bool started_ = false;
};

TEST(Allocation, NoneFromTheFirstFrameToTheEnd) {
  struct Case {
    const char* name;
    void (*schedule)(HeadlessPlatform&);
    Ending ending;
    int frames;  // 0: any number
    bool hits;   // the game's shots hit enemies, so explosions were drawn
  };
  const Case cases[] = {
      {"win", testing::scheduleWinningGame, Ending::kWin, 5000, true},
      {"loss", testing::scheduleLosingGame, Ending::kLoss, 0, false},
      {"quit", testing::scheduleQuitGame, Ending::kQuit, 600, true},
  };
  for (const Case& c : cases) {
    HeadlessPlatform headless(testing::kScriptClock);
    c.schedule(headless);
    CountingPlatform platform(headless);
    counted = Counts{};
    runProgram(platform, runGame);
    counting = false;

    EXPECT_EQ(counted.news, 0) << c.name << ": operator new after start-up";
    EXPECT_EQ(counted.mallocs, 0) << c.name << ": malloc after start-up";
    // The game really was played to its end.
    EXPECT_EQ(gameEnding, c.ending) << c.name;
    if (c.frames) {
      EXPECT_EQ(frameNumber, c.frames) << c.name;
    }
    if (c.hits) {
      EXPECT_GT(game.hits, 0) << c.name;
    }
    EXPECT_TRUE(headless.displayRestored()) << c.name;
  }
}

// The counters do see what the services allocate: capturing an image fills a new vector.
TEST(Allocation, TheCountersSeeAnAllocation) {
  HeadlessPlatform platform;
  runProgram(platform, [] {
    setScreen();
    counted = Counts{};
    counting = true;
    const SpriteImage image = captureImage(0, 0, 17, 10);
    counting = false;
    EXPECT_EQ(image.pixels.size(), 18u * 11u);
  });
  EXPECT_GE(counted.news, 1);
  if (kCountsMalloc) {
    EXPECT_GE(counted.mallocs, 1) << "operator new allocates through malloc";
  }
}

}  // namespace
}  // namespace skyvolta
