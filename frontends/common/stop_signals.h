#pragma once

// The signals that ask a desktop program to stop (SIGINT from Ctrl+C in the terminal that
// started it, SIGTERM from a process manager, SIGHUP from a terminal that closed), turned into a
// request that a front-end answers at its next wait or poll by ending the program normally.
// POSIX only.

#include <signal.h>

namespace skyvolta::stopSignals {

// Catches the stop signals from now on, without restarting interrupted calls: a sleeping wait
// wakes up at once. SIGPIPE is ignored: a write to a closed pipe or socket fails instead of
// ending the program. Clears any earlier request.
void install();
// The program's end has begun (a front-end gives its display back): from now on, unless a
// front-end installs them again, the stop signals are ignored, so that one arriving while the
// program ends cannot kill it by their default action.
void endBegins();
// Whether a stop signal came since install().
bool requested();

// Keeps the stop signals away from this thread while it lives, so that threads started
// meanwhile (a library's helpers) inherit a mask without them and only this thread is woken.
class BlockedHere {
 public:
  BlockedHere();
  ~BlockedHere();
  BlockedHere(const BlockedHere&) = delete;
  BlockedHere& operator=(const BlockedHere&) = delete;

 private:
  sigset_t before_;  // the thread's signal mask before
};

}  // namespace skyvolta::stopSignals
