// What the tests share: a fresh console before every test, and small readers and writers of
// cells and keys that use the platform operations alone, so every test runs natively against
// the emulation and under Wine against a real console.
#ifndef CONIO_TESTS_CONSOLE_FIXTURE_H
#define CONIO_TESTS_CONSOLE_FIXTURE_H

#include "console_platform.h"
#include "library_state.h"

#ifndef _WIN32
#include "headless_console.h"

#include <conio_testing.h>
#endif

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fixture {

// The tests' console is 80 x 25 on both sides; under Wine that is the pseudo-terminal's size.
constexpr int kWidth = 80;
constexpr int kHeight = 25;

#ifdef _WIN32
constexpr bool kHeadless = false;
#else
constexpr bool kHeadless = true;
#endif

bool under_wine();

// A blank console: every cell a space in attribute 7, the cursor at the top-left, visible with
// size 25, default modes, an empty input queue, the standard handles as at program start.
// Natively it is the in-memory console that users' tests get from conio_testing.h.
void fresh_console();
// A fresh console and a library that has not started yet, as every test begins.
void restart();
#ifndef _WIN32
// A console in memory of a geometry that conio_testing.h does not offer: a visible window
// narrower than the buffer.
void fresh_console(const wincon::headless::Geometry &geometry);
#endif

HANDLE out();
HANDLE in();

CHAR_INFO cell(int x, int y);
char char_at(int x, int y);
WORD attr_at(int x, int y);
// The characters of buffer row y from column x0 to x1 inclusive (x1 < 0: the row's end).
std::string row_text(int y, int x0 = 0, int x1 = -1);
// Writes text with one attribute from (x, y) on, row by row, through the platform.
void put_text(int x, int y, const std::string &text, WORD attr = 7);
// Fills the whole buffer with a pattern: every cell a letter of its own and an attribute of its
// row, so a moved or lost cell shows.
void fill_pattern();
char pattern_char(int x, int y);
WORD pattern_attr(int y);
COORD cursor();
SMALL_RECT visible_window();
COORD buffer_size();

// The Left arrow's virtual-key code: an extended key, read as 224 and then this code.
constexpr WORD kVkLeft = 0x25;

INPUT_RECORD key_record(bool down, WORD vk, char ch, DWORD state = 0);
// Queues one record as it is.
void queue_record(const INPUT_RECORD &record);
// Queues a key-down and its key-up.
void queue_key(WORD vk, char ch, DWORD state = 0);
// Queues the keys that type `text`: for a printable character its key on a US keyboard, with
// Shift in the key's state where the character needs it; Enter, Backspace, Tab and Esc; '\n'
// types Enter.
void queue_text(const std::string &text);
DWORD pending_input();

// A handle that is no console (a file), for a standard stream that has been redirected.
HANDLE non_console_handle();

// Sets or clears an environment variable for the rest of the process.
void set_env(const char *name, const char *value);

// A trace file of the running test's own (tests may run at once, each in a process of its own,
// in one directory), removed with the object.
class TraceFile {
public:
    TraceFile();
    ~TraceFile();
    TraceFile(const TraceFile &) = delete;
    TraceFile &operator=(const TraceFile &) = delete;
    // Sets ZQCONIO so that the library, once it starts, traces into the file.
    void start() const;
    // Stops the library (which closes the file), clears ZQCONIO and returns what was traced.
    std::string text() const;

private:
    std::string path_;
};

} // namespace fixture

// A fresh console and a library that has not started yet.
class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { fixture::restart(); }
    void TearDown() override { conio::reset_for_testing(); }
};

// Skips a test that needs console geometry only the emulation can make.
#define REQUIRE_HEADLESS()                                                                         \
    do {                                                                                           \
        if (!fixture::kHeadless)                                                                   \
            GTEST_SKIP() << "needs a console geometry that only the emulation can make";           \
    } while (0)

// Skips, under Wine, a check where Wine's console departs from the Windows console.
#define SKIP_WHERE_WINE_DIFFERS(why)                                                               \
    do {                                                                                           \
        if (fixture::under_wine())                                                                 \
            GTEST_SKIP() << "Wine differs from the Windows console: " why;                         \
    } while (0)

#endif
