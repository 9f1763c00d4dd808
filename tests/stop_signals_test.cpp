// The stop signals as a front-end sees them: each one a request to end, SIGPIPE no reason to stop,
// and none of them fatal once the end has begun.
// The signals are raised in this process, whose own handling is put back afterwards.

#include "frontends/common/stop_signals.h"

#include <gtest/gtest.h>
#include <signal.h>

namespace skyvolta {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

class StopSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], nullptr, &before_[i]);
  }
  void TearDown() override {
    for (int i = 0; i < 4; ++i) sigaction(kSignals[i], &before_[i], nullptr);
  }

 private:
  struct sigaction before_[4];
};

TEST_F(StopSignals, EachAsksToStopAndNoneKillsOnceTheEndHasBegun) {
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(s);
    signal(s, SIG_DFL);
    stopSignals::install();
    EXPECT_FALSE(stopSignals::requested());
    raise(s);
    EXPECT_TRUE(stopSignals::requested());
  }
  raise(SIGPIPE);  // would end this test program, were it not ignored
  stopSignals::endBegins();
  for (const int s : {SIGINT, SIGTERM, SIGHUP}) raise(s);  // each would end it otherwise
}

}  // namespace
}  // namespace skyvolta
