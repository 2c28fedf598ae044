// A program that mixes the C library's standard streams with the console, as ported programs
// do. It uses conio.h and the standard library only, so that the same source is built natively
// and for Windows, and the end-to-end tests expect the same screens from both.
//
//   streams_probe diagonal LOG   gotoxy then printf("*") five times, a prompt, a key
//   streams_probe nonewline LOG  printf, putch, stderr, cout and raw writes without line ends
//                                between console calls, where wherex/wherey put the cursor
//   streams_probe lastcol LOG    an 80-column printf row, kbhit, more text; the same on the
//                                bottom row, which scrolls
//   streams_probe stream LOG [BYTES]
//                                10 MB (or BYTES) of printf interleaved with cputs, each line
//                                read back
//   streams_probe child LOG      a child's output in the middle of the screen; outside Windows
//                                also its terminal's width, before and after a key
//   streams_probe "an assert" LOG     drawn text, then a failed assert
//   streams_probe "an exception" LOG  drawn text, then an uncaught exception
//   streams_probe "a crash" LOG       drawn text and printed text, then SIGSEGV
//
// Each mode writes "ready" to the log once its screen is drawn and it waits for a key, and
// "done" when it ends normally; the stream mode also logs how many lines read back wrong.
#include <conio.h>

// The assert below fails in every build type.
#undef NDEBUG
#include <cassert>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <io.h>
#define raw_write _write
#else
#include <unistd.h>
#define raw_write write
#endif

namespace {

FILE *log_file = nullptr;

void note(const char *text) {
    std::fprintf(log_file, "%s\n", text);
    std::fflush(log_file);
}

void wait_key() {
    note("ready");
    getch();
}

int diagonal() {
    clrscr();
    for (int i = 1; i <= 5; i++) {
        gotoxy(i * 5, i);
        printf("*");
    }
    gotoxy(1, 8);
    printf("Press a key");
    wait_key();
    return 0;
}

int nonewline() {
    clrscr();
    gotoxy(1, 3);
    printf("one");
    putch('+');
    printf("two");
    fputs("[err]", stderr);
    std::cout << "<cout>";
    std::cerr << "{cerr}";
    raw_write(1, "raw", 3);
    // The console cursor is after "raw"; the library's own cursor follows it only once asked.
    const int x = wherex(), y = wherey();
    cputs("!");
    gotoxy(1, 5);
    cprintf("at %d,%d", x, y);
    gotoxy(1, 7);
    printf("Press a key");
    wait_key();
    return 0;
}

std::string columns(int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + i % 10);
    return s;
}

int lastcol() {
    clrscr();
    const std::string row = columns(80);
    gotoxy(1, 10);
    printf("%s", row.c_str());
    const int key = kbhit();
    printf("next");
    const int x1 = wherex(), y1 = wherey();
    gotoxy(1, 25);
    printf("%s", row.c_str());
    const int x2 = wherex(), y2 = wherey();
    printf("bottom");
    gotoxy(1, 1);
    cprintf("kbhit %d; after row 10 at %d,%d; after row 25 at %d,%d", key, x1, y1, x2, y2);
    wait_key();
    return 0;
}

// One line of the stream: its number and a payload that changes with it, so that a line out of
// place or a byte out of order reads back wrong.
std::string payload(long line) {
    std::string s(58, ' ');
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<char>('a' + (line + static_cast<long>(i)) % 26);
    return s;
}

long stream_bytes = 10L * 1000 * 1000;

int stream() {
    clrscr();
    long wrong = 0, bytes = 0, line = 0;
    char number[24];
    char cells[80 * 2];
    while (bytes < stream_bytes) {
        std::snprintf(number, sizeof number, "%07ld ", line);
        printf("%s", number);
        // The library's cursor taken from the console's, so that cputs goes on where printf
        // left off.
        gotoxy(wherex(), wherey());
        cputs("cputs ");
        const std::string text = payload(line);
        printf("%s|\n", text.c_str());
        bytes += 8 + 6 + 58 + 2;
        const int y = wherey();
        gettext(1, y - 1, 80, y - 1, cells);
        const std::string want = std::string(number) + "cputs " + text + "|";
        for (int i = 0; i < 80; ++i) {
            const char expected = i < static_cast<int>(want.size()) ? want[static_cast<std::size_t>(i)] : ' ';
            if (cells[i * 2] != expected) {
                ++wrong;
                break;
            }
        }
        ++line;
    }
    printf("stream over");
    char text[64];
    std::snprintf(text, sizeof text, "lines %ld wrong %ld", line, wrong);
    note(text);
    wait_key();
    return 0;
}

int child() {
    clrscr();
    gotoxy(1, 2);
    cputs("top");
    gotoxy(10, 5);
    printf("parent:");
    std::fflush(stdout);
    if (std::system("echo child") != 0)
        note("child failed");
    printf("after the child");
#ifndef _WIN32
    // A child's terminal has the console's size, and follows it.
    gotoxy(1, 10);
    printf("columns ");
    if (std::system("tput cols") != 0)
        note("tput failed");
#endif
    gotoxy(1, 12);
    printf("Press a key");
    wait_key();
#ifndef _WIN32
    gotoxy(1, 14);
    printf("columns now ");
    if (std::system("tput cols") != 0)
        note("tput failed");
    wait_key();
#endif
    return 0;
}

// The frame of an abnormal end: drawn, and not a moment's pause before the end.
void drawn(const char *how) {
    clrscr();
    gotoxy(1, 3);
    cputs("drawn\r\n");
    cprintf("then %s", how);
    gotoxy(1, 6);
}

int failed_assert() {
    drawn("an assert");
    note("ready");
    assert(std::getenv("STREAMS_PROBE_NEVER_SET") != nullptr);
    return 0;
}

int uncaught() {
    drawn("an exception");
    note("ready");
    throw std::runtime_error("thrown and not caught");
}

int crash() {
    drawn("a crash");
    printf("printed just before");
    note("ready");
    std::raise(SIGSEGV);
    return 0;
}

struct Mode {
    const char *name;
    int (*run)();
};

const Mode modes[] = {
    {"diagonal", diagonal}, {"nonewline", nonewline}, {"lastcol", lastcol},
    {"stream", stream},     {"child", child},         {"an assert", failed_assert},
    {"an exception", uncaught}, {"a crash", crash},
};

} // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s MODE LOG\n", argv[0]);
        return 2;
    }
    log_file = std::fopen(argv[2], "w");
    if (!log_file)
        return 2;
    if (argc > 3)
        stream_bytes = std::atol(argv[3]);
    for (const Mode &mode : modes)
        if (std::strcmp(mode.name, argv[1]) == 0) {
            const int status = mode.run();
            note("done");
            return status;
        }
    std::fprintf(stderr, "unknown mode %s\n", argv[1]);
    return 2;
}
