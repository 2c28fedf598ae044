// A program of the reliability tests, run on a real terminal (a tmux pane): it uses the library
// the way programs do and reports to a log file, so that the tests can check what it survived
// and what it left behind.
//
//   reliability_probe draw LOG    draws without pause, cursor hidden, until a signal ends it
//   reliability_probe bulk LOG    writes 10 MB to standard output while the console is in use
//   reliability_probe hangup LOG  waits for a key with hang-ups ignored, then tries every input
//                                 operation again and reports the processor time they took
//   reliability_probe storm LOG   draws frames that fit the console's window until the key q
//   reliability_probe sizes LOG   the library's operations at whatever size the console has
//   reliability_probe keys LOG    logs every key code until F10
//
// Each mode writes "ready PID" to the log once it is set up, and "done" when it ends normally.
#include "console_platform.h"

#include <conio.h>

#include "probe_log.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using probe::note;

void ready() { note("ready %d", static_cast<int>(getpid())); }

HANDLE out() { return GetStdHandle(STD_OUTPUT_HANDLE); }

CONSOLE_SCREEN_BUFFER_INFO console_info() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out(), &info);
    return info;
}

std::string console_row(int y) {
    CONSOLE_SCREEN_BUFFER_INFO info = console_info();
    std::string row(static_cast<std::size_t>(info.dwSize.X), ' ');
    DWORD n = 0;
    ReadConsoleOutputCharacterA(out(), row.data(), static_cast<DWORD>(row.size()),
                                {0, static_cast<SHORT>(y)}, &n);
    row.resize(n);
    while (!row.empty() && row.back() == ' ')
        row.pop_back();
    return row;
}

long cpu_milliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000L +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000L;
}

// Coloured text all over the screen, with the cursor hidden, for as long as the process lives.
int draw() {
    text_info screen;
    gettextinfo(&screen);
    _setcursortype(_NOCURSOR);
    ready();
    for (unsigned long i = 0;; ++i) {
        if (i % 500 == 0)
            clrscr();
        textattr(static_cast<int>(1 + i % 127));
        gotoxy(1 + static_cast<int>(i * 7 % static_cast<unsigned long>(screen.screenwidth)),
               1 + static_cast<int>(i % static_cast<unsigned long>(screen.screenheight)));
        cprintf("frame %lu", i);
    }
}

// 10 MB of numbered lines through standard output, in large writes, with a console call after
// every megabyte that checks the last line has reached the console, right above its cursor.
int bulk() {
    textattr(0x1F);
    cputs("bulk output follows");
    gotoxy(1, 2);
    ready();
    constexpr int kLineLength = 16;                    // "%08d stdout\n"
    constexpr int kLines = 10 * 1024 * 1024 / kLineLength;
    constexpr int kLinesPerChunk = 4096;               // 64 KB a write
    std::vector<char> chunk(static_cast<std::size_t>(kLinesPerChunk * kLineLength) + 1);
    int bad = 0;
    for (int first = 0; first < kLines; first += kLinesPerChunk) {
        for (int i = 0; i < kLinesPerChunk; ++i)
            std::snprintf(&chunk[static_cast<std::size_t>(i * kLineLength)], kLineLength + 1,
                          "%08d stdout\n", first + i);
        if (std::fwrite(chunk.data(), kLineLength, kLinesPerChunk, stdout) !=
            static_cast<std::size_t>(kLinesPerChunk))
            ++bad;
        if ((first + kLinesPerChunk) % (1024 * 1024 / kLineLength) == 0) {
            std::fflush(stdout);
            char expected[32];
            std::snprintf(expected, sizeof expected, "%08d stdout", first + kLinesPerChunk - 1);
            CONSOLE_SCREEN_BUFFER_INFO info = console_info();
            std::string above = console_row(info.dwCursorPosition.Y - 1);
            if (above != expected || info.dwCursorPosition.X != 0) {
                ++bad;
                note("checkpoint: '%s' at %d,%d, not '%s'", above.c_str(),
                     info.dwCursorPosition.X, info.dwCursorPosition.Y, expected);
            }
        }
    }
    std::printf("tail");
    std::fflush(stdout);
    CONSOLE_SCREEN_BUFFER_INFO info = console_info();
    note("lines %d bad %d cursor %d,%d row '%s'", kLines, bad, info.dwCursorPosition.X,
         info.dwCursorPosition.Y, console_row(info.dwCursorPosition.Y).c_str());
    note("done");
    return 0;
}

// The terminal goes away while getch waits: getch returns, and so does every input operation
// after it, without using the processor.
int hangup() {
    std::signal(SIGHUP, SIG_IGN);
    cputs("waiting for a key that never comes");
    ready();
    int first = getch();
    note("getch %d", first);
    long before = cpu_milliseconds();
    int failed = 0;
    for (int i = 0; i < 1000; ++i) {
        failed += getch() == -1;
        failed += getche() == -1;
        failed += kbhit() == 0;
    }
    char line[10] = {8};
    cgets(line);
    int number = 0;
    int scanned = cscanf("%d", &number);
    note("failed %d of 3000, cgets '%s', cscanf %d, cpu-ms %ld", failed, line + 2, scanned,
         cpu_milliseconds() - before);
    note("done");
    return 0;
}

// Draws through the platform a frame of the console's window: a border and, in the middle,
// its size and number. Keeps drawing until the key q.
void frame(int n) {
    CONSOLE_SCREEN_BUFFER_INFO info = console_info();
    const SMALL_RECT &window = info.srWindow;
    const int w = window.Right - window.Left + 1, h = window.Bottom - window.Top + 1;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool edge_x = x == 0 || x == w - 1, edge_y = y == 0 || y == h - 1;
            CHAR_INFO &c = cells[static_cast<std::size_t>(y * w + x)];
            c.Char.AsciiChar = edge_x && edge_y ? '+' : edge_y ? '-' : edge_x ? '|' : ' ';
            c.Attributes = static_cast<WORD>(edge_x || edge_y ? 0x1E : 0x07);
        }
    char label[48];
    int length = std::snprintf(label, sizeof label, "frame %d %dx%d", n, w, h);
    for (int i = 0; i < length && 1 + i < w - 1 && h > 2; ++i)
        cells[static_cast<std::size_t>((h / 2) * w + 1 + i)].Char.AsciiChar = label[i];
    SMALL_RECT region = window;
    WriteConsoleOutputA(out(), cells.data(), {static_cast<SHORT>(w), static_cast<SHORT>(h)},
                        {0, 0}, &region);
}

int storm() {
    ready();
    int n = 0;
    for (;; ++n) {
        frame(n);
        if (kbhit()) {
            int c = getch();
            if (c == 'q')
                break;
        }
        Sleep(1);
    }
    // The last frame, at the size the storm ended with.
    frame(++n);
    CONSOLE_SCREEN_BUFFER_INFO info = console_info();
    note("last frame %d %dx%d", n, info.srWindow.Right - info.srWindow.Left + 1,
         info.srWindow.Bottom - info.srWindow.Top + 1);
    note("done");
    return 0;
}

// The library at the console's size, whatever it is: the record, a window, output that wraps
// and scrolls, a cursor far right (columns beyond 255 pass the packed position's limit), the
// rectangle copies, line scrolling; with input that is not a console, every input operation.
int sizes() {
    text_info screen;
    gettextinfo(&screen);
    note("size %dx%d buffer %dx%d", screen.screenwidth, screen.screenheight, screen.bufferwidth,
         screen.bufferheight);
    ready();
    textattr(0x2F);
    clrscr();
    cputs("A line long enough to wrap at the right edge of a small window and scroll it.");
    window(1, 1, screen.screenwidth, screen.screenheight);
    int far_x = screen.screenwidth - 10 > 0 ? screen.screenwidth - 10 : 1;
    int far_y = screen.screenheight / 2 > 0 ? screen.screenheight / 2 : 1;
    gotoxy(far_x, far_y);
    cputs("far");
    gotoxy(far_x, far_y);
    int x = wherex();
    int y = wherey();
    note("at %d,%d where %d,%d", far_x, far_y, x, y);
    std::vector<char> cells(2 * static_cast<std::size_t>(screen.screenwidth) *
                            static_cast<std::size_t>(screen.screenheight));
    int got = gettext(1, 1, screen.screenwidth, screen.screenheight, cells.data());
    int put = puttext(1, 1, screen.screenwidth, screen.screenheight, cells.data());
    int moved = movetext(1, 1, screen.screenwidth, screen.screenheight, 2, 2);
    note("gettext %d puttext %d movetext %d", got, put, moved);
    gotoxy(1, 1);
    insline();
    delline();
    clreol();
    for (int i = 0; i < 3 * screen.screenheight; ++i)
        cprintf("row %d\r\n", i);
    gotoxy(far_x, far_y);
    cputs("far");
    if (!isatty(0)) {
        char line[10] = {8};
        int number = 0;
        int key = getch();
        char *typed = cgets(line);
        int scanned = cscanf("%d", &number);
        note("no console input: getch %d kbhit %d cgets '%s' cscanf %d", key, kbhit(),
             typed ? typed : "(null)", scanned);
    }
    normvideo();
    note("done");
    return 0;
}

// Every key code getch returns, one a line, until F10 (224 then 0x79) or the end of input.
int keys() {
    cputs("keys");
    ready();
    for (;;) {
        int c = getch();
        // -1 is also the code of the character 0xFF; only a wait that fails says the input
        // has gone.
        if (c == -1 && WaitForSingleObject(GetStdHandle(STD_INPUT_HANDLE), 0) == WAIT_FAILED) {
            note("input failed");
            return 1;
        }
        if (c == 224) {
            int code = getch();
            if (code == 0x79)
                break;
            note("224 %d", code);
        } else {
            note("%d", c);
        }
    }
    note("done");
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    const probe::Mode modes[] = {
        {"draw", draw},   {"bulk", bulk},   {"hangup", hangup},
        {"storm", storm}, {"sizes", sizes}, {"keys", keys},
    };
    return probe::run(argc, argv, modes);
}
