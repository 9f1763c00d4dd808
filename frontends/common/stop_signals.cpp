#include "frontends/common/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <cstddef>

namespace skyvolta::stopSignals {
namespace {

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t stopRequested = 0;
struct sigaction previous[sizeof kStops / sizeof kStops[0]];
bool installed = false;

void onStopSignal(int) {
  stopRequested = 1;
}

sigset_t stopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kStops) sigaddset(&set, s);
  return set;
}

}  // namespace

void install() {
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a sleeping wait wakes up at once
  stopRequested = 0;
  for (std::size_t i = 0; i < sizeof kStops / sizeof kStops[0]; ++i) {
    sigaction(kStops[i], &action, installed ? nullptr : &previous[i]);
  }
  installed = true;
}

void remove() {
  if (!installed) return;
  for (std::size_t i = 0; i < sizeof kStops / sizeof kStops[0]; ++i) {
    sigaction(kStops[i], &previous[i], nullptr);
  }
  installed = false;
}

bool requested() {
  return stopRequested != 0;
}

BlockedHere::BlockedHere() {
  const sigset_t stops = stopSet();
  pthread_sigmask(SIG_BLOCK, &stops, &before_);
}

BlockedHere::~BlockedHere() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace skyvolta::stopSignals
