// Start-up on first use, the state record and the diagnostic trace.
//
// conio_init runs once per process once it has valid handles: it reads ZQCONIO, takes the
// standard handles, caches the screen-buffer information, switches the console input to raw
// key events (unless the DOS form or a C runtime name started it, which keep the program's
// modes) and fills the record. Nothing is ever shut down.
#include "library_state.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if !defined(_WIN32)
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace conio {

namespace {
const text_info kInitialState = {0, 0, 80, 25, 7, 7, 3, 25, 80, 0, 0, 0, 0, 0, 0, 0, 0};
// Whether ZQCONIO has been read; start-up retried after bad handles does not read it again,
// so a trace file is opened once at most.
bool trace_configured = false;
bool trace_file_owned = false;
} // namespace

text_info state = kInitialState;
HANDLE hStdin = INVALID_HANDLE_VALUE;
HANDLE hStdout = INVALID_HANDLE_VALUE;
HANDLE hStderr = INVALID_HANDLE_VALUE;
CONSOLE_SCREEN_BUFFER_INFO screen_info;
int started = 0;
bool input_modes_kept = false;
int trace_level = 0;
FILE *trace_file = nullptr;

void trace(const char *format, ...) {
    if (!trace_file || trace_level <= 0)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(trace_file, format, args);
    va_end(args);
}

void write_trace_entry(const char *tag, const char *format, ...) {
    trace("%s(): ", tag);
    if (trace_level > 0) {
        va_list args;
        va_start(args, format);
        std::vfprintf(trace_file, format, args);
        va_end(args);
    }
    std::fputc('\n', trace_file);
}

namespace {

#if defined(_WIN32)
FILE *open_trace_file(const char *name) { return std::fopen(name, "w+t"); }
#else
// The trace file, opened so that it can never hold the program up or leak into its children:
// close-on-exec, above the standard descriptors, and without blocking (a FIFO is opened only
// while someone reads it; once it is full, trace text is dropped).
FILE *open_trace_file(const char *name) {
    struct stat st {};
    const bool fifo = stat(name, &st) == 0 && S_ISFIFO(st.st_mode);
    int fd = open(name, (fifo ? O_WRONLY : O_RDWR | O_CREAT | O_TRUNC) | O_NONBLOCK | O_CLOEXEC |
                            O_NOCTTY, 0666);
    if (fd >= 0 && fd < 3) {
        int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        close(fd);
        fd = moved;
    }
    FILE *f = fd >= 0 ? fdopen(fd, fifo ? "w" : "w+") : nullptr;
    if (!f) {
        std::fprintf(stderr, "conio: no trace: %s: %s\n", name,
                     fifo && errno == ENXIO ? "a FIFO nobody reads" : std::strerror(errno));
        if (fd >= 0)
            close(fd);
    }
    return f;
}
#endif

void configure_trace() {
    trace_configured = true;
    const char *value = std::getenv("ZQCONIO");
    if (!value)
        return;
    trace_level = std::atoi(value);
    if (trace_level <= 0)
        return;
    const char *comma = std::strchr(value, ',');
    if (comma && comma[1] != '\0') {
        trace_file = open_trace_file(comma + 1);
        trace_file_owned = trace_file != nullptr;
    } else {
        trace_file = stderr;
    }
}

// Clears `bits` of the console input mode, when the mode can be read.
void clear_input_mode(DWORD bits) {
    DWORD mode = 0;
    if (GetConsoleMode(hStdin, &mode))
        SetConsoleMode(hStdin, mode & ~bits);
}

} // namespace

void start_library(startup_input input) {
    if (!trace_configured)
        configure_trace();

    hStdin = GetStdHandle(STD_INPUT_HANDLE);
    hStdout = GetStdHandle(STD_OUTPUT_HANDLE);
    hStderr = GetStdHandle(STD_ERROR_HANDLE);
    if (hStdin == INVALID_HANDLE_VALUE || hStdout == INVALID_HANDLE_VALUE ||
        hStderr == INVALID_HANDLE_VALUE) {
        CONIO_TRACE_ENTRY("conio_init", "Bad handles; hStdin %lu, hStdout %lu, hStderr %lu",
                    static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hStdin)),
                    static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hStdout)),
                    static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(hStderr)));
        return;
    }

    started = 1;
    input_modes_kept = input == startup_input::kept;
    std::memset(&screen_info, 0, sizeof screen_info);
    if (!GetConsoleScreenBufferInfo(hStdout, &screen_info)) {
        CONIO_TRACE_ENTRY("conio_init", "GetConsoleScreenBufferInfo() failed; code %lu",
                    static_cast<unsigned long>(GetLastError()));
        return;
    }

    if (!input_modes_kept) {
        clear_input_mode(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                         ENABLE_WINDOW_INPUT);
        clear_input_mode(ENABLE_MOUSE_INPUT);
    }

    const SMALL_RECT &w = screen_info.srWindow;
    state.screenheight = state.winbottom = w.Bottom - w.Top + 1;
    state.screenwidth = state.winright = w.Right - w.Left + 1;
    state.winleft = state.wintop = 1;
    state.bufferwidth = screen_info.dwSize.X;
    state.bufferheight = screen_info.dwSize.Y;
    state.cury = screen_info.dwCursorPosition.Y - w.Top + 1;
    state.curx = screen_info.dwCursorPosition.X + 1;

    // Should the read fail, the attribute keeps its initial value.
    WORD attribute = static_cast<WORD>(state.attribute);
    DWORD read = 0;
    ReadConsoleOutputAttribute(hStdout, &attribute, 1, screen_info.dwCursorPosition, &read);
    state.attribute = state.normattr = attribute;

    CONIO_TRACE_ENTRY("conio_init", "winright %lu, winbottom %lu, curx %lu, cury %lu, max-x %d, max-y %d",
                static_cast<unsigned long>(state.winright),
                static_cast<unsigned long>(state.winbottom),
                static_cast<unsigned long>(state.curx), static_cast<unsigned long>(state.cury),
                static_cast<int>(screen_info.dwMaximumWindowSize.X),
                static_cast<int>(screen_info.dwMaximumWindowSize.Y));
}

void reset_for_testing() {
    if (trace_file_owned && trace_file)
        std::fclose(trace_file);
    trace_file = nullptr;
    trace_file_owned = false;
    trace_configured = false;
    trace_level = 0;
    state = kInitialState;
    hStdin = hStdout = hStderr = INVALID_HANDLE_VALUE;
    std::memset(&screen_info, 0, sizeof screen_info);
    started = 0;
    input_modes_kept = false;
    ungot_pending = 0;
    ungot_char = 0;
    kbhit_count = 0;
    wscroll = 1;
}

} // namespace conio

extern "C" void gettextinfo(text_info *dest) {
    conio::conio_init();
    if (dest)
        *dest = conio::state;
}
