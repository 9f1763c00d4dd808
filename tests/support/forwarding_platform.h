#pragma once

#include "platform/platform.h"

namespace skyvolta {

// A platform that hands every call to another one; a test derives from it to watch a few calls.
class ForwardingPlatform : public Platform {
 public:
  explicit ForwardingPlatform(Platform& inner) : inner_(inner) {}

  void present(const std::uint8_t* page) override { inner_.present(page); }
  bool nextKeyPress(KeyPress& press) override { return inner_.nextKeyPress(press); }
  std::int64_t now() override { return inner_.now(); }
  void waitUntil(std::int64_t deadline, Wake wake) override { inner_.waitUntil(deadline, wake); }
  std::int64_t timeOfDay() override { return inner_.timeOfDay(); }
  void restoreDisplay() override { inner_.restoreDisplay(); }
  void pumpInput() override { inner_.pumpInput(); }
  void keyWaitBegins() override { inner_.keyWaitBegins(); }

 private:
  Platform& inner_;
};

}  // namespace skyvolta
