#pragma once

// The signals a program that has taken a terminal must answer besides the stop signals: a
// resize (SIGWINCH), a request to suspend (SIGTSTP) and the continue after one (SIGCONT), and
// the fatal ones, after which the terminal must still be given back as it was. POSIX only.

#include <termios.h>

#include <string_view>

namespace skyvolta::terminalSignals {

// Catches SIGWINCH, SIGTSTP and SIGCONT as requests, ignores SIGPIPE (a terminal that went away
// must not kill the program on its way out), and gives the terminal back on a fatal signal
// before the signal takes its course. Calls are not restarted, so a sleeping wait wakes at once.
void install();
// Gives every signal back the handling it had before install().
void remove();

// What a fatal signal writes to `fd` and the settings it gives back while the terminal is taken
// (at most 512 bytes are kept). Until disarm(), a fatal signal uses them.
void arm(int fd, const termios& settings, std::string_view bytes);
void disarm();
// Whether a picture is half written, so that a fatal signal first cancels what the terminal is
// reading.
void midPicture(bool half);

// Each says whether its signal came since the last time it was asked.
bool resized();
bool suspendAsked();
bool continued();

}  // namespace skyvolta::terminalSignals
