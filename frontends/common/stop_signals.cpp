/*
 * Turns SIGINT, SIGTERM and SIGHUP into a flag that the handler sets and requested() reads, so
 * that the program ends from ordinary code and not inside a handler. Handlers hold for the whole
 * process, while BlockedHere changes only the calling thread's mask.
 */
#include "frontends/common/stop_signals.h"

#include <pthread.h>
#include <signal.h>

namespace skyvolta::stopSignals {
namespace {

constexpr int kStops[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t stopRequested = 0;

void onStopSignal(int) {
  stopRequested = 1;
}

sigset_t stopSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kStops) sigaddset(&set, s);
  return set;
}

void handle(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no restart: a sleeping wait wakes up at once
  sigaction(signal, &action, nullptr);
}

}  // namespace

void install() {
  // Cleared before the handlers go in, so that a signal caught right after is not wiped out.
  stopRequested = 0;
  for (const int s : kStops) handle(s, onStopSignal);
  handle(SIGPIPE, SIG_IGN);
}

void endBegins() {
  for (const int s : kStops) handle(s, SIG_IGN);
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
