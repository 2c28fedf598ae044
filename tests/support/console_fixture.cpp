/*
 * Brings the console to a known state, then reads and writes its cells and feeds its input queue,
 * so a test can compare what the library did with what the console holds. restart() comes first;
 * the helpers after it reach the console through out() and in(), which fetch the standard handles
 * anew, so a handle that a test swaps takes effect at once. TraceFile names a file after the
 * running test and passes it on through the environment.
 */
#include "console_fixture.h"

#include "us_keyboard.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>

namespace fixture {

namespace {
HANDLE original[3];
bool saved = false;

[[maybe_unused]] void save_handles() {
    // Only the first call saves: a later one may follow a test that redirected a handle, and would
    // keep that one as the original.
    if (saved)
        return;
    original[0] = GetStdHandle(STD_INPUT_HANDLE);
    original[1] = GetStdHandle(STD_OUTPUT_HANDLE);
    original[2] = GetStdHandle(STD_ERROR_HANDLE);
    saved = true;
}
} // namespace

bool under_wine() {
#ifdef _WIN32
    // Wine's ntdll exports this symbol and the Windows one does not.
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

HANDLE out() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE in() { return GetStdHandle(STD_INPUT_HANDLE); }

void fresh_console() {
#ifdef _WIN32
    save_handles();
    // The handles go back first, since buffer_size(), out() and in() below would otherwise act on
    // a redirected one.
    SetStdHandle(STD_INPUT_HANDLE, original[0]);
    SetStdHandle(STD_OUTPUT_HANDLE, original[1]);
    SetStdHandle(STD_ERROR_HANDLE, original[2]);
    COORD size = buffer_size();
    // A failed assertion returns from this function only: no cell is written, yet restart() still
    // resets the library.
    ASSERT_EQ(size.X, kWidth);
    ASSERT_EQ(size.Y, kHeight);
    DWORD n = 0;
    FillConsoleOutputCharacterA(out(), ' ', kWidth * kHeight, {0, 0}, &n);
    FillConsoleOutputAttribute(out(), 7, kWidth * kHeight, {0, 0}, &n);
    SetConsoleCursorPosition(out(), {0, 0});
    CONSOLE_CURSOR_INFO info = {25, TRUE};
    SetConsoleCursorInfo(out(), &info);
    SetConsoleTextAttribute(out(), 7);
    SetConsoleMode(in(), ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                             ENABLE_MOUSE_INPUT | ENABLE_INSERT_MODE | ENABLE_QUICK_EDIT_MODE |
                             ENABLE_EXTENDED_FLAGS | ENABLE_AUTO_POSITION);
    FlushConsoleInputBuffer(in());
#else
    ASSERT_EQ(conio_testing_begin(kWidth, kHeight), 0);
#endif
}

// Either order gives the same: the library's reset touches no console, and a fresh console
// at most resets the library as well.
void restart() {
    fresh_console();
    conio::reset_for_testing();
}

#ifndef _WIN32
void fresh_console(const wincon::headless::Geometry &geometry) { wincon::headless::install(geometry); }
#endif

CHAR_INFO cell(int x, int y) {
    CHAR_INFO c{};
    SMALL_RECT r = {static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x),
                    static_cast<SHORT>(y)};
    ReadConsoleOutputA(out(), &c, {1, 1}, {0, 0}, &r);
    return c;
}

char char_at(int x, int y) { return cell(x, y).Char.AsciiChar; }
WORD attr_at(int x, int y) { return cell(x, y).Attributes; }

std::string row_text(int y, int x0, int x1) {
    if (x1 < 0)
        x1 = buffer_size().X - 1;
    // Both ends count: columns 0 to 79 give 80 characters. x0 may be at most x1 + 1, or the size
    // wraps to a huge value.
    std::string s(static_cast<std::size_t>(x1 - x0 + 1), '\0');
    DWORD n = 0;
    ReadConsoleOutputCharacterA(out(), s.data(), static_cast<DWORD>(s.size()),
                                {static_cast<SHORT>(x0), static_cast<SHORT>(y)}, &n);
    s.resize(n);
    return s;
}

void put_text(int x, int y, const std::string &text, WORD attr) {
    DWORD n = 0;
    COORD p = {static_cast<SHORT>(x), static_cast<SHORT>(y)};
    WriteConsoleOutputCharacterA(out(), text.data(), static_cast<DWORD>(text.size()), p, &n);
    FillConsoleOutputAttribute(out(), attr, static_cast<DWORD>(text.size()), p, &n);
}

// The remainder is 0 to 89, so characters run from '!' to 'z', never a space: (2, 1) gives 27,
// hence '<'. As 7 and 90 share no factor, none repeats within 80 columns.
char pattern_char(int x, int y) { return static_cast<char>('!' + (x * 7 + y * 13) % 90); }
// Runs from 0x10 to 0x7F, never the blank console's 7; row 24 gives 0x28.
WORD pattern_attr(int y) { return static_cast<WORD>(0x10 + y % 0x70); }

void fill_pattern() {
    COORD size = buffer_size();
    for (int y = 0; y < size.Y; ++y) {
        std::string row;
        for (int x = 0; x < size.X; ++x)
            row += pattern_char(x, y);
        put_text(0, y, row, pattern_attr(y));
    }
}

COORD cursor() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out(), &info);
    return info.dwCursorPosition;
}

SMALL_RECT visible_window() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out(), &info);
    return info.srWindow;
}

COORD buffer_size() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(out(), &info);
    return info.dwSize;
}

INPUT_RECORD key_record(bool down, WORD vk, char ch, DWORD state) {
    return wincon::us_keyboard::key_record(down, {vk, 0}, ch, state);
}

void queue_record(const INPUT_RECORD &record) {
    DWORD n = 0;
    WriteConsoleInputA(in(), &record, 1, &n);
}

void queue_key(WORD vk, char ch, DWORD state) {
    // Both records go in with one call, and the key-up carries the same character and state as the
    // key-down.
    INPUT_RECORD r[2] = {key_record(true, vk, ch, state), key_record(false, vk, ch, state)};
    DWORD n = 0;
    WriteConsoleInputA(in(), r, 2, &n);
}

void queue_text(const std::string &text) {
    for (char c : text) {
        if (c == '\n')
            c = '\r';
        // A character no US key types comes on the '.' key: the library reads the character of
        // a key that has one, not its code.
        WORD vk = 0xBE;
        DWORD state = 0;
        // For these four the character code is also the virtual-key code, as with 13 for Enter.
        if (c == '\r' || c == '\b' || c == 27 || c == '\t') {
            vk = static_cast<WORD>(c);
        } else if (std::optional<wincon::us_keyboard::Typed> key = wincon::us_keyboard::key_for(c)) {
            vk = key->key.vk;
            state = key->shifted ? SHIFT_PRESSED : 0;
        }
        queue_key(vk, c, state);
    }
}

DWORD pending_input() {
    DWORD n = 0;
    GetNumberOfConsoleInputEvents(in(), &n);
    return n;
}

HANDLE non_console_handle() {
#ifdef _WIN32
    // Opened once, on the first call, and shared by later callers, who must not close it.
    static HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    return nul;
#else
    return reinterpret_cast<HANDLE>(std::intptr_t{0x4242});
#endif
}

TraceFile::TraceFile() {
    // Null outside a running test, so a TraceFile must be created inside one.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "_" + test->name();
    // Parameterized tests have '/' in their names, which would make the path point into a
    // directory.
    for (char &c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    path_ = "conio_trace_" + name + ".txt";
}

TraceFile::~TraceFile() {
    // The library lets go of the file before it is removed, as Windows refuses to delete one that
    // is open this way.
    conio::reset_for_testing();
    set_env("ZQCONIO", nullptr);
    std::remove(path_.c_str());
}

void TraceFile::start() const { set_env("ZQCONIO", ("1," + path_).c_str()); }

std::string TraceFile::text() const {
    conio::reset_for_testing();
    set_env("ZQCONIO", nullptr);
    std::ifstream in(path_); // text mode, as the trace is written
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void set_env(const char *name, const char *value) {
#ifdef _WIN32
    // "NAME=" removes the variable here, so null and an empty value do the same; setenv below
    // keeps an empty one.
    std::string s = std::string(name) + "=" + (value ? value : "");
    _putenv(s.c_str());
#else
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

} // namespace fixture
