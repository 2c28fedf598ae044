// The library's module-level state, shared by its source files, and the start-up and trace
// operations every public operation relies on. None of it is locked: the library serves one
// thread. Internal names live in namespace conio so that nothing but the public interface
// reaches a program's link.
#ifndef CONIO_SRC_LIBRARY_STATE_H
#define CONIO_SRC_LIBRARY_STATE_H

// The platform first: outside Windows its declarations keep their own names (the emulation's
// _kbhit among them) before conio.h maps the C runtime's console names to the library's.
#include "console_platform.h"

#include <conio.h>
#ifndef CONIO_LIBRARY_HEADER
#error "the platform's own conio.h was found instead of this library's"
#endif

#include <cstdio>

namespace conio {

extern text_info state;
extern HANDLE hStdin;
extern HANDLE hStdout;
extern HANDLE hStderr;
extern CONSOLE_SCREEN_BUFFER_INFO screen_info;
extern int started;
extern int trace_level;
extern FILE *trace_file;

// Key input: the one-code push-back slot and the keys the key test confirmed.
extern int ungot_pending;
extern int ungot_char;
extern int kbhit_count;

// How start-up treats the console input: switched to raw mode for the life of the process
// (the library's own names), or left in the program's modes, raw only while the library reads
// keys (the DOS form and the C runtime's names).
enum class startup_input { raw, kept };

// Starts the library once: trace settings, handles, screen-buffer information, the input mode
// as `input` says, the state record. Every operation begins with it, so the test of whether
// the library has started is in line.
void start_library(startup_input input);
inline void conio_init(startup_input input = startup_input::raw) {
    if (!started)
        start_library(input);
}

// Whether start-up left the console input in the program's modes.
extern bool input_modes_kept;

// Writes formatted text to the trace when it is on.
void trace(const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// One trace entry: "tag(): message" and a line end.
void write_trace_entry(const char *tag, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// The same, its arguments not even passed while the trace is off (the cursor calls are on the
// library's hot paths).
#define CONIO_TRACE_ENTRY(...) ((void)(trace_file && (write_trace_entry(__VA_ARGS__), true)))

// The console position of absolute coordinates (X, Y), both parts cut to 16 bits.
inline COORD console_position(int X, int Y) {
    return {static_cast<SHORT>(X), static_cast<SHORT>(Y + screen_info.srWindow.Top)};
}

// Absolute coordinates: X the buffer column, Y the row counted from the top of the visible
// console window.
void gotoxy_abs(int X, int Y);
// The console's cursor packed as Y * 256 + X (both modulo 256 in their byte), screen_info
// refreshed on the way.
int wherexy_abs();

// Puts every piece of module state back as it is at program start (closing a trace file the
// library opened), so that a test can start the library afresh.
void reset_for_testing();

} // namespace conio

#endif
