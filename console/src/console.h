// One emulated console: the screen buffer, the visible window onto it, the cursor, the modes,
// the output attribute and the input queue, plus the host that shows it somewhere (a terminal,
// or nothing for tests). The platform functions in console_api.cpp turn each call into work on
// the active console; the host is told when something it may need to show has changed.
#ifndef CONIO_CONSOLE_CONSOLE_H
#define CONIO_CONSOLE_CONSOLE_H

#include "character_input.h"
#include "console_lock.h"
#include "input_queue.h"
#include "screen_buffer.h"
#include "wincon_api.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace wincon {

class Console;

// What a host does for its console. Every call is made with the console locked, except where
// a comment says otherwise.
class ConsoleHost {
public:
    virtual ~ConsoleHost() = default;
    // Whether standard input / the given standard output stream (1 or 2) is this console.
    virtual bool input_is_console() const = 0;
    virtual bool output_is_console(int fd) const = 0;
    // Called at the start of every console call (of a quick one, which cannot wait, only
    // while quick_calls_need_host is set): take in what the program wrote to its standard
    // streams before it, so both stay in order.
    virtual void before_call(Console &) {}
    // Called at the end of every console call that can wait (of every call while
    // every_call_ends is set), with the console still locked.
    virtual void after_call(Console &) {}
    // Blocks until input is queued, the time runs out or the input has gone; returns
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED. `lock` holds the console's mutex when the
    // console is shared, so a host may wait on a condition with it.
    virtual DWORD wait_for_input(Console &, std::unique_lock<ConsoleLock> &lock,
                                 DWORD milliseconds) = 0;
    // Called with the console unlocked.
    virtual void sleep(Console &, DWORD milliseconds);
    virtual void bell(Console &) {}
    // Whether the input can still deliver anything (false after a hang-up).
    virtual bool input_alive() const { return true; }
    // Queues what the input has delivered so far, without waiting, so that a count or a key
    // test sees keys already typed.
    virtual void take_in_input(Console &) {}
    // Called when input records have been queued (Console::queue_input), so that a thread
    // waiting for input sees them.
    virtual void input_queued(Console &) {}
};

// The modes of a new console's input and output.
struct DefaultModes {
    static constexpr DWORD input = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                   ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE |
                                   ENABLE_QUICK_EDIT_MODE | ENABLE_EXTENDED_FLAGS |
                                   ENABLE_AUTO_POSITION;
    static constexpr DWORD output = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
};

class Console {
public:
    Console(int width, int height, WORD attributes);

    ScreenBuffer screen;
    SMALL_RECT window;     // the visible part of the buffer
    COORD cursor{0, 0};
    CONSOLE_CURSOR_INFO cursor_info{25, TRUE};
    DWORD input_mode = DefaultModes::input;
    DWORD output_mode = DefaultModes::output;
    WORD attributes;       // the output attribute for written text
    InputQueue input;         // records enter through queue_input alone
    // The line being typed for a read in line mode, and what a reader has not yet taken of
    // the last finished line (a read shorter than the line leaves the rest for the next).
    LineEditor line_editor;
    std::string line_rest;
    bool cursor_changed = true; // position or shape changed since the host last looked
    // Set by a host with threads of its own: every call then locks `mutex` and lets the host
    // take in captured output first.
    bool shared = false;
    // Set by a host that must hear of the end of every call, quick ones included.
    bool every_call_ends = false;
    // Cleared by a host while a quick call (one that cannot wait) need not tell it of its
    // start: nothing printed can be waiting to be taken in and no frame is to be started.
    std::atomic<bool> quick_calls_need_host{true};
    // Ctrl+C presses with processed input on, raised as SIGINT once the console is unlocked
    // (a program's handler may well use the console).
    std::atomic<int> interrupts{0};

    ConsoleLock mutex;
    std::unique_ptr<ConsoleHost> host;

    // Queues records at the end of the input and tells the host, so that a thread waiting for
    // input wakes: the one way records enter the queue.
    void queue_input(const INPUT_RECORD *records, std::size_t count);
    // Places the cursor, moving the window the least that shows it.
    void place_cursor(COORD p);
    // The terminal now shows width x height cells: the window takes that size with its
    // top-left at the buffer's (0, 0), and the buffer grows to hold it but never shrinks, as a
    // Windows console's buffer outlives a smaller window, so that what was drawn is there to
    // show again when the terminal grows back. A window of that size already stays where it is.
    // Returns whether anything changed.
    bool resize_window(int width, int height);
    // Writes text at the cursor as a console stream does: CR, LF, BS, BEL and TAB act, every
    // other byte is drawn as its glyph; wraps at the right edge, scrolls the buffer at the bottom.
    void write_text(const char *text, std::size_t length);
    // Raises the pending interrupts. Called with the console unlocked.
    void raise_interrupts();
};

} // namespace wincon

#endif
