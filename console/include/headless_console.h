// A console in memory, for tests: no terminal, no threads, deterministic. Installing one makes
// it the process's console: the standard handles refer to it and every platform operation
// works on it. A wait on its empty input queue fails at once instead of blocking, sleeps are
// counted rather than slept, and bells are counted.
#ifndef CONIO_CONSOLE_HEADLESS_CONSOLE_H
#define CONIO_CONSOLE_HEADLESS_CONSOLE_H

#include "wincon_api.h"

namespace wincon::headless {

struct Geometry {
    int width = 80;
    int height = 25;
    // The visible window inside the buffer; all zero means the whole buffer.
    SMALL_RECT window{0, 0, 0, 0};
    COORD cursor{0, 0};
    WORD attributes = 7;
};

// Replaces the active console with a fresh headless one.
void install(const Geometry &geometry = {});
// Drops the installed headless console; the process's own console comes back on next use.
void uninstall();

// The installed console's input and screen buffer, whatever the standard handles have been set
// to since.
HANDLE input_handle();
HANDLE output_handle();

unsigned bell_count();
unsigned long slept_milliseconds();

} // namespace wincon::headless

#endif
