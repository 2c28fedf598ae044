// A small program the end-to-end tests run on a real terminal (a tmux pane or a
// pseudo-terminal of the test's own). It talks to the console through the platform operations,
// and through conio.h where the library's own behaviour is the point, and reports what it read
// to a log file, so the tests can check the screen, the keys and the terminal it leaves behind.
//
//   terminal_probe draw LOG    every character and every attribute, then waits for a key
//   terminal_probe keys LOG    logs every input record until F10
//   terminal_probe mix LOG     standard output, standard error, a child and console calls mixed
//   terminal_probe resize LOG  draws at the edges of the window, then shows the buffer's size
//                              and the window after every key until F10
//   terminal_probe wait LOG    draws, then waits for input until a signal ends it
//   terminal_probe cooked LOG  the same with processed input left on (Ctrl+C interrupts)
//   terminal_probe nokeys LOG  how the input operations fail on input that is not a terminal
//                              or has gone
//   terminal_probe gone LOG    after the terminal hung up, changes nothing can show, then a
//                              while without console calls
//   terminal_probe bell LOG    bells from MessageBeep and from printed text, among drawn text
//   terminal_probe pace LOG    a change, then computing without console calls, then 300 ms of
//                              console calls without pause, their count logged at the end
//   terminal_probe timed LOG   a timed-out wait, a wait a key ends, then computing (Ctrl+C
//                              interrupts)
//   terminal_probe queued LOG  a wait that a record queued by another thread ends
//   terminal_probe order LOG   checks that text written just before a console call is in the
//                              console before that call acts
//   terminal_probe burst LOG   the same after runs of cell writes long enough for the host to
//                              hold the output flow, for text from this thread, another thread
//                              and a child
//   terminal_probe heldwait LOG a wait for a key with the output flow held, while another
//                              thread and a child print
//   terminal_probe order-unheld LOG, burst-unheld LOG
//                              the same with the output flow never held
//   terminal_probe threads LOG two threads writing the same rows whole and rows of their own
//                              cell by cell at once: torn rows and lost cells counted
//   terminal_probe threads-locked LOG
//                              the same with every call locking the console
//   terminal_probe earlier LOG console calls that reach into text on the terminal from
//                              before them, then clrscr
//
// Each mode writes "ready" to the log once it is set up, and "done" when it ends normally.
#include "console_platform.h"

// The key test here is the emulation's own (wincon::_kbhit), not the library's runtime name.
#define CONIO_NO_RUNTIME_NAMES
#include <conio.h>

#include "console_lock.h"
#include "output_capture.h"
#include "probe_log.h"
#include "thread_waits.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

using probe::note;

HANDLE out() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE in() { return GetStdHandle(STD_INPUT_HANDLE); }

void put(int x, int y, const char *text, WORD attr) {
    DWORD n = 0;
    COORD at{static_cast<SHORT>(x), static_cast<SHORT>(y)};
    WriteConsoleOutputCharacterA(out(), text, static_cast<DWORD>(std::strlen(text)), at, &n);
    FillConsoleOutputAttribute(out(), attr, static_cast<DWORD>(std::strlen(text)), at, &n);
}

// For another thread: returns once the main thread waits in poll (for input), where the
// system shows it, or after 5 s.
void until_main_thread_waits() {
    using test_support::PollState;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (test_support::poll_state(getpid(), getpid()) == PollState::kNotInPoll &&
           std::chrono::steady_clock::now() < give_up)
        std::this_thread::yield();
}

// The library's raw mode: keys as they are, Ctrl+C among them.
void raw_input() { SetConsoleMode(in(), ENABLE_EXTENDED_FLAGS); }

// Reads one key-down; false when the input fails.
bool read_key(KEY_EVENT_RECORD &key) {
    for (;;) {
        INPUT_RECORD r{};
        DWORD n = 0;
        if (!ReadConsoleInputA(in(), &r, 1, &n) || n != 1)
            return false;
        if (r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown) {
            key = r.Event.KeyEvent;
            return true;
        }
    }
}

bool is_f10(const KEY_EVENT_RECORD &k) {
    return k.wVirtualKeyCode == 0x79 && (k.dwControlKeyState & 0x1F) == 0;
}

// Rows 0-7: the 256 characters, 32 a row, in attribute 7. Rows 9-24: the 256 attributes, one
// cell each in columns 0-15, with 'x' in them; columns 20-27 of row 9 add underscore and
// reverse video. The cursor ends at (40, 12), a block.
int draw() {
    raw_input();
    for (int b = 0; b < 256; ++b) {
        char c = static_cast<char>(b);
        DWORD n = 0;
        WriteConsoleOutputCharacterA(out(), &c, 1, {static_cast<SHORT>(b % 32), static_cast<SHORT>(b / 32)}, &n);
    }
    for (int a = 0; a < 256; ++a) {
        WORD attr = static_cast<WORD>(a);
        COORD at{static_cast<SHORT>(a % 16), static_cast<SHORT>(9 + a / 16)};
        DWORD n = 0;
        WriteConsoleOutputCharacterA(out(), "x", 1, at, &n);
        WriteConsoleOutputAttribute(out(), &attr, 1, at, &n);
    }
    put(20, 9, "under", 0x8007);
    put(20, 10, "reverse", 0x4007);
    put(20, 11, "both", 0xC01E);
    CONSOLE_CURSOR_INFO info{100, TRUE};
    SetConsoleCursorInfo(out(), &info);
    SetConsoleCursorPosition(out(), {40, 12});
    note("ready");
    KEY_EVENT_RECORD key{};
    read_key(key);
    note("done");
    return 0;
}

int keys() {
    raw_input();
    note("ready");
    // The key test sees a key typed on the terminal and leaves it queued.
    while (!_kbhit())
        Sleep(1);
    DWORD pending = 0;
    GetNumberOfConsoleInputEvents(in(), &pending);
    note("kbhit %d pending %s", _kbhit(), pending > 0 ? "yes" : "no");
    for (;;) {
        INPUT_RECORD r{};
        DWORD n = 0;
        if (!ReadConsoleInputA(in(), &r, 1, &n) || n != 1) {
            note("read failed");
            return 1;
        }
        if (r.EventType != KEY_EVENT) {
            note("event %u", r.EventType);
            continue;
        }
        const KEY_EVENT_RECORD &k = r.Event.KeyEvent;
        note("%c %02X %02X %03X", k.bKeyDown ? 'D' : 'U', k.wVirtualKeyCode,
             static_cast<unsigned char>(k.uChar.AsciiChar),
             static_cast<unsigned>(k.dwControlKeyState));
        if (k.bKeyDown && is_f10(k))
            break;
    }
    note("done");
    return 0;
}

int mix() {
    raw_input();
    std::printf("line one\n");
    put(30, 0, "console at 30", 0x1E);
    std::printf("two\tthree\n");
    std::fprintf(stderr, "to stderr\n");
    std::printf("esc \x1b[31m stays text\n");
    std::printf("back\bspace\r\n");
    std::fflush(stdout);
    if (std::system("echo from a child") != 0)
        note("child failed");
    SetConsoleCursorPosition(out(), {0, 8});
    SetConsoleTextAttribute(out(), 0x1F);
    std::printf("in white on blue\n");
    SetConsoleTextAttribute(out(), 7);
    gotoxy(1, 10);
    cputs("cputs here");
    std::printf(" after");
    cprintf(" cprintf %d", 42);
    note("ready");
    KEY_EVENT_RECORD key{};
    read_key(key);
    // A burst far larger than the pseudo-terminal holds, with no console call in it.
    std::string line(70, '.');
    for (int i = 0; i < 20000; ++i)
        std::printf("%05d %s\n", i, line.c_str());
    std::printf("burst over\n");
    std::fflush(stdout);
    note("ready");
    read_key(key);
    // Written just before exit, still buffered: the last frame shows it.
    std::printf("last words");
    note("done");
    return 0;
}

int resize() {
    raw_input();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out(), &info);
    const SHORT right = info.srWindow.Right, bottom = info.srWindow.Bottom;
    put(0, 0, "top-left kept", 0x0A);
    put(0, bottom, "bottom row kept", 0x1E);
    put(right, bottom, "#", 0x0C);
    for (;;) {
        GetConsoleScreenBufferInfo(out(), &info);
        char text[64];
        std::snprintf(text, sizeof text, "size %dx%d window %d,%d-%d,%d", info.dwSize.X,
                      info.dwSize.Y, info.srWindow.Left, info.srWindow.Top, info.srWindow.Right,
                      info.srWindow.Bottom);
        put(0, 2, "                                        ", 7);
        put(0, 2, text, 7);
        // Outside a smaller window: drawn into the buffer only, shown once the terminal grows.
        if (info.srWindow.Right < right)
            put(right - 17, bottom - 2, "drawn while small", 0x0B);
        note("%s", text);
        KEY_EVENT_RECORD key{};
        if (!read_key(key) || is_f10(key))
            break;
    }
    note("done");
    return 0;
}

// Text on the terminal from before: the shell's lines, and a line of the program's own printed
// before its first console call. Single cells, a fill of blanks the model holds already and a
// scroll reach into those lines; then, after a key, clrscr.
int earlier() {
    std::printf("printed before the first call\n");
    raw_input();
    put(0, 2, "[", 0x0E);
    put(40, 2, "]", 0x0E);
    put(20, 0, "*", 0x1F);
    DWORD n = 0;
    FillConsoleOutputCharacterA(out(), ' ', 5, {0, 1}, &n);
    const SMALL_RECT source{0, 2, 3, 2};
    CHAR_INFO fill{};
    fill.Char.AsciiChar = '.';
    fill.Attributes = 7;
    ScrollConsoleScreenBufferA(out(), &source, nullptr, {10, 1}, &fill);
    note("ready");
    KEY_EVENT_RECORD key{};
    read_key(key);
    clrscr();
    cputs("cleared");
    note("cleared");
    read_key(key);
    return 0;
}

int wait(bool raw) {
    if (raw)
        raw_input();
    put(2, 3, "still here", 0x4E);
    CONSOLE_CURSOR_INFO info{100, TRUE};
    SetConsoleCursorInfo(out(), &info);
    SetConsoleCursorPosition(out(), {5, 6});
    SetConsoleTextAttribute(out(), 0x2F);
    note("ready %d", static_cast<int>(getpid()));
    KEY_EVENT_RECORD key{};
    while (read_key(key)) {
        if (is_f10(key))
            break;
        char c = key.uChar.AsciiChar ? key.uChar.AsciiChar : '?';
        DWORD n = 0;
        WriteConsoleOutputCharacterA(out(), &c, 1, {5, 6}, &n);
    }
    note("done");
    return 0;
}

int nokeys() {
    // A hang-up is to be survived here, so that what the input operations do after it shows.
    std::signal(SIGHUP, SIG_IGN);
    HANDLE input = in();
    DWORD mode = 0;
    note("ready console-input %s", GetConsoleMode(input, &mode) ? "yes" : "no");
    DWORD wait = WaitForSingleObject(input, INFINITE);
    DWORD count = 0;
    BOOL counted = GetNumberOfConsoleInputEvents(input, &count);
    note("wait %s count %s", wait == WAIT_OBJECT_0 ? "signalled" : wait == WAIT_FAILED ? "failed" : "other",
         counted ? "ok" : "failed");
    note("done");
    return 0;
}

// The terminal hangs up while the probe waits; its changes after that cannot be drawn, and
// the host must not keep trying while the program does something else.
int gone() {
    std::signal(SIGHUP, SIG_IGN);
    HANDLE input = in();
    note("ready");
    WaitForSingleObject(input, INFINITE);
    // The frame before the sleep finds the terminal gone; the second change has nowhere to go.
    put(0, 0, "first", 7);
    Sleep(1);
    put(0, 1, "second", 7);
    note("changed");
    std::this_thread::sleep_for(std::chrono::seconds(3));
    note("done");
    return 0;
}

int bell() {
    raw_input();
    put(0, 0, "before", 7);
    MessageBeep(MB_ICONEXCLAMATION);
    std::printf("\nprinted\a");
    std::fflush(stdout);
    put(0, 5, "after", 7);
    note("ready");
    KEY_EVENT_RECORD key{};
    read_key(key);
    note("done");
    return 0;
}

int pace() {
    using clock = std::chrono::steady_clock;
    raw_input();
    note("ready");
    put(0, 0, "computing", 7);
    volatile unsigned long spin = 0;
    for (auto until = clock::now() + std::chrono::milliseconds(300); clock::now() < until;)
        spin = spin + 1;
    note("burst");
    char text[16];
    int i = 0;
    for (auto until = clock::now() + std::chrono::milliseconds(300); clock::now() < until; ++i) {
        std::snprintf(text, sizeof text, "%08d", i);
        put(0, 1, text, 7);
    }
    note("done %d", i);
    return 0;
}

// A wait that runs out, a wait that a key ends, then computing without console calls, with
// processed input on, so that a Ctrl+C typed meanwhile interrupts.
int timed() {
    using clock = std::chrono::steady_clock;
    HANDLE input = in();
    note("ready");
    DWORD first = WaitForSingleObject(input, 100);
    note("first %s", first == WAIT_TIMEOUT ? "timed out" : "other");
    DWORD second = WaitForSingleObject(input, 10000);
    // No console call from here on, so none can wake the host's thread.
    note("second %s", second == WAIT_OBJECT_0 ? "signalled" : "other");
    note("computing");
    volatile unsigned long spin = 0;
    for (auto until = clock::now() + std::chrono::seconds(5); clock::now() < until;)
        spin = spin + 1;
    note("done");
    return 0;
}

int queued() {
    HANDLE input = in();
    raw_input();
    note("ready");
    std::thread other([input] {
        until_main_thread_waits();
        INPUT_RECORD record{};
        record.EventType = KEY_EVENT;
        record.Event.KeyEvent.bKeyDown = TRUE;
        record.Event.KeyEvent.wRepeatCount = 1;
        record.Event.KeyEvent.uChar.AsciiChar = 'q';
        DWORD written = 0;
        WriteConsoleInputA(input, &record, 1, &written);
    });
    const auto start = std::chrono::steady_clock::now();
    DWORD wait = WaitForSingleObject(input, 10000);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    other.join();
    KEY_EVENT_RECORD key{};
    read_key(key);
    note("wait %s after %s key %c", wait == WAIT_OBJECT_0 ? "signalled" : "other",
         waited.count() < 5000 ? "less than 5 s" : "5 s or more", key.uChar.AsciiChar);
    note("done");
    return 0;
}

// Standard output flushed, then at once a cell written over the first character printed:
// the cell shows the console call's character only when the printed text came first.
int order() {
    raw_input();
    int wrong = 0;
    const int rounds = 1000;
    for (int i = 0; i < rounds; ++i) {
        SetConsoleCursorPosition(out(), {0, 20});
        std::printf("ab");
        std::fflush(stdout);
        DWORD n = 0;
        WriteConsoleOutputCharacterA(out(), "X", 1, {0, 20}, &n);
        char cells[2] = {0, 0};
        ReadConsoleOutputCharacterA(out(), cells, 2, {0, 20}, &n);
        wrong += cells[0] != 'X' || cells[1] != 'b';
    }
    note("order wrong %d of %d", wrong, rounds);
    note("done");
    return 0;
}

// Rounds of single-cell writes, then "ab" written by this thread, another thread or a child,
// then a cell written over the "a": the cell shows the console call's "X" only when the text
// came first. Rounds of this thread also count how often its write found the flow held.
int burst() {
    raw_input();
    const char *how[] = {"thread", "other", "child"};
    const int rounds[] = {200, 50, 10};
    int wrong[] = {0, 0, 0};
    int held = 0;
    for (int h = 0; h < 3; ++h)
        for (int i = 0; i < rounds[h]; ++i) {
            DWORD n = 0;
            for (int k = 0; k < 3000; ++k) {
                const char c = static_cast<char>('0' + k % 10);
                WriteConsoleOutputCharacterA(out(), &c, 1, {static_cast<SHORT>(k % 80), 10}, &n);
            }
            SetConsoleCursorPosition(out(), {0, 20});
            if (h == 0) {
                // Without waiting, a write to a held flow fails and writes nothing.
                const int flags = fcntl(1, F_GETFL);
                fcntl(1, F_SETFL, flags | O_NONBLOCK);
                const bool went = write(1, "ab", 2) == 2;
                fcntl(1, F_SETFL, flags);
                if (!went) {
                    ++held;
                    std::printf("ab");
                }
            } else if (h == 1) {
                std::thread([] { std::printf("ab"); }).join();
            } else if (std::system("printf ab") != 0) {
                note("child failed");
            }
            WriteConsoleOutputCharacterA(out(), "X", 1, {0, 20}, &n);
            char cells[2] = {0, 0};
            ReadConsoleOutputCharacterA(out(), cells, 2, {0, 20}, &n);
            wrong[h] += cells[0] != 'X' || cells[1] != 'b';
        }
    for (int h = 0; h < 3; ++h)
        note("%s wrong %d of %d", how[h], wrong[h], rounds[h]);
    note("held %d", held);
    note("done");
    return 0;
}

// The program's thread (the console's owner, whose calls pass its lock) and another thread
// at once: each writes rows 0-19 whole with its letter and reads them back, where a mix of
// both letters would be a call that ran into the other's; and each writes a row of its own a
// cell at a time, where a cell missing at the end would be a write lost.
// Runs of cell writes long enough for the host to hold the output flow, then a wait for a key
// during which another thread prints and runs a child that prints: both show before the key.
int heldwait() {
    raw_input();
    DWORD n = 0;
    for (int k = 0; k < 3000; ++k) {
        const char c = static_cast<char>('0' + k % 10);
        WriteConsoleOutputCharacterA(out(), &c, 1, {static_cast<SHORT>(k % 80), 10}, &n);
    }
    SetConsoleCursorPosition(out(), {0, 15});
    std::thread writer([] {
        until_main_thread_waits();
        std::printf("thread text ");
        if (std::system("printf 'child text'") != 0)
            note("child failed");
    });
    note("ready");
    KEY_EVENT_RECORD key{};
    read_key(key);
    writer.join();
    note("done");
    return 0;
}

int threads() {
    raw_input();
    constexpr int rounds = 2500;
    constexpr int width = 80;
    constexpr int shared = width * 20;
    auto work = [](char letter, SHORT own_row, int &torn, int &lost) {
        std::string cells(shared, letter), back(shared, ' ');
        for (int i = 0; i < rounds; ++i) {
            DWORD n = 0;
            WriteConsoleOutputCharacterA(out(), cells.data(), shared, {0, 0}, &n);
            ReadConsoleOutputCharacterA(out(), back.data(), shared, {0, 0}, &n);
            torn += back.find(back[0] == 'A' ? 'B' : 'A') != std::string::npos;
            const char digit = static_cast<char>('0' + i % 10);
            for (SHORT x = 0; x < width; ++x)
                WriteConsoleOutputCharacterA(out(), &digit, 1, {x, own_row}, &n);
            // A pause outside the console, so that the other thread's calls come between.
            std::this_thread::yield();
        }
        char row[width];
        DWORD n = 0;
        ReadConsoleOutputCharacterA(out(), row, width, {0, own_row}, &n);
        for (char c : row)
            lost += c != static_cast<char>('0' + (rounds - 1) % 10);
    };
    int torn[2] = {0, 0}, lost[2] = {0, 0};
    std::thread other([&] { work('B', 22, torn[1], lost[1]); });
    work('A', 21, torn[0], lost[0]);
    other.join();
    note("torn %d %d lost %d %d", torn[0], torn[1], lost[0], lost[1]);
    note("done");
    return 0;
}

int locked(int (*mode)()) {
    wincon::ConsoleLock::allow_fast(false);
    return mode();
}

int unheld(int (*mode)()) {
    wincon::OutputCapture::allow_holding(false);
    return mode();
}

} // namespace

int main(int argc, char **argv) {
    const probe::Mode modes[] = {
        {"draw", draw},   {"keys", keys},   {"mix", mix},     {"resize", resize},
        {"wait", [] { return wait(true); }}, {"cooked", [] { return wait(false); }},
        {"nokeys", nokeys}, {"gone", gone}, {"order", order}, {"bell", bell}, {"pace", pace},
        {"timed", timed}, {"queued", queued}, {"burst", burst},
        {"order-unheld", [] { return unheld(order); }},
        {"burst-unheld", [] { return unheld(burst); }},
        {"heldwait", heldwait}, {"threads", threads}, {"threads-locked", [] { return locked(threads); }}, {"earlier", earlier},
    };
    return probe::run(argc, argv, modes);
}
