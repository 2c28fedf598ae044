// Testing support for programs that use the library: an in-memory (headless) console put in
// place of the process's console, keys queued as the Windows console would queue them for a US
// keyboard, and the visible window read back in the library's screen coordinates (column 1 the
// buffer's first column, row 1 the window's top row). Putting a console in place or taking it
// away restarts the library, so its next call starts against the console now in place. Keys go
// in and cells come back through the console operations on the in-memory console's handles.
#include "conio_testing.h"

#include "console_platform.h"
#include "headless_console.h"
#include "library_state.h"
#include "us_keyboard.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

bool in_place = false;

// The in-memory console's input and screen buffer, reached whatever the standard handles
// have been set to since.
HANDLE console_input() { return headless::input_handle(); }
HANDLE console_output() { return headless::output_handle(); }

// The in-memory console's buffer and window, or false when none of ours is in place.
bool screen_info(CONSOLE_SCREEN_BUFFER_INFO &info) {
    return in_place && GetConsoleScreenBufferInfo(console_output(), &info);
}

// The in-memory console's cursor shape, or false when none of ours is in place.
bool cursor_info(CONSOLE_CURSOR_INFO &info) {
    return in_place && GetConsoleCursorInfo(console_output(), &info);
}

// Queues records on the in-memory console; false when none is in place.
bool queue(const std::vector<INPUT_RECORD> &records) {
    if (!in_place)
        return false;
    DWORD written = 0;
    return records.empty() || WriteConsoleInputA(console_input(), records.data(),
                                                  static_cast<DWORD>(records.size()), &written);
}

constexpr int kMaxSide = 32767; // positions are 16-bit

// A key with the character it types and the state it is typed with. Its records carry the
// virtual-key code alone, no scan code.
struct Keystroke {
    WORD vk;
    char ch;
    DWORD state;
};

INPUT_RECORD key_record(bool down, const Keystroke &k) {
    return wincon::us_keyboard::key_record(down, {k.vk, 0}, k.ch, k.state);
}

using wincon::us_keyboard::kShiftedDigits;

char ch(int c) { return static_cast<char>(static_cast<unsigned char>(c)); }
// The virtual-key code of a named key, a letter or a digit.
WORD vk(int key) { return static_cast<WORD>(CONIO_KEY_CODE(key)); }

// The keystroke that types one byte.
Keystroke keystroke_for(unsigned char c) {
    switch (c) {
    case '\n':
    case '\r':
        return {vk(CONIO_KEY_ENTER), '\r', 0};
    case '\b':
        return {vk(CONIO_KEY_BACKSPACE), '\b', 0};
    case '\t':
        return {vk(CONIO_KEY_TAB), '\t', 0};
    case 27:
        return {vk(CONIO_KEY_ESCAPE), 27, 0};
    case 28:
        return {0xDC, ch(c), LEFT_CTRL_PRESSED};
    case 29:
        return {0xDD, ch(c), LEFT_CTRL_PRESSED};
    case 30:
        return {'6', ch(c), LEFT_CTRL_PRESSED | SHIFT_PRESSED};
    case 31:
        return {0xBD, ch(c), LEFT_CTRL_PRESSED | SHIFT_PRESSED};
    case 127:
        return {vk(CONIO_KEY_BACKSPACE), ch(c), LEFT_CTRL_PRESSED};
    case ' ':
        return {vk(CONIO_KEY_SPACE), ' ', 0};
    default:
        break;
    }
    if (c < 32)
        return {static_cast<WORD>('@' + c), ch(c), LEFT_CTRL_PRESSED};
    if (const std::optional<wincon::us_keyboard::Typed> typed = wincon::us_keyboard::key_for(ch(c)))
        return {typed->key.vk, ch(c), typed->shifted ? DWORD{SHIFT_PRESSED} : DWORD{0}};
    // A code-page character that no key of the layout has.
    return {0, ch(c), 0};
}

bool is_enhanced(int key) {
    return (key >= CONIO_KEY_PAGE_UP && key <= CONIO_KEY_DOWN) || key == CONIO_KEY_INSERT ||
           key == CONIO_KEY_DELETE;
}

// The character a named, letter or digit key gives with the modifiers; false for a key that
// is none of those.
bool character_for(int key, int modifiers, char &out) {
    const bool shift = modifiers & CONIO_MOD_SHIFT, ctrl = modifiers & CONIO_MOD_CTRL;
    if (key >= 'A' && key <= 'Z') {
        out = ctrl ? ch(key & 0x1F) : ch(shift ? key : key - 'A' + 'a');
        return true;
    }
    if (key >= '0' && key <= '9') {
        out = ctrl ? 0 : shift ? kShiftedDigits[key - '0'] : ch(key);
        return true;
    }
    switch (key) {
    case CONIO_KEY_BACKSPACE:
        out = ctrl ? ch(127) : '\b';
        return true;
    case CONIO_KEY_ENTER:
        out = ctrl ? '\n' : '\r';
        return true;
    case CONIO_KEY_TAB:
    case CONIO_KEY_ESCAPE:
    case CONIO_KEY_SPACE:
        out = ch(vk(key));
        return true;
    case CONIO_KEY_SHIFT:
    case CONIO_KEY_CTRL:
    case CONIO_KEY_ALT:
        out = 0;
        return true;
    default:
        out = 0;
        return is_enhanced(key) || (key >= CONIO_KEY_F1 && key <= CONIO_KEY_F12);
    }
}

struct Modifier {
    int flag;
    int key;
    wincon::us_keyboard::Modifier held;
};
// The order in which their key-downs are queued; key-ups go the other way.
constexpr Modifier kModifiers[] = {
    {CONIO_MOD_CTRL, CONIO_KEY_CTRL, wincon::us_keyboard::kCtrl},
    {CONIO_MOD_ALT, CONIO_KEY_ALT, wincon::us_keyboard::kAlt},
    {CONIO_MOD_SHIFT, CONIO_KEY_SHIFT, wincon::us_keyboard::kShift},
};
constexpr wincon::us_keyboard::Modifier kModifierOrder[] = {
    kModifiers[0].held, kModifiers[1].held, kModifiers[2].held};

// A cell position of the visible window, or false outside it.
bool window_cell(const CONSOLE_SCREEN_BUFFER_INFO &info, int x, int y, COORD &cell) {
    const SMALL_RECT &w = info.srWindow;
    const int bx = w.Left + x - 1, by = w.Top + y - 1;
    cell = {static_cast<SHORT>(bx), static_cast<SHORT>(by)};
    return x >= 1 && y >= 1 && bx <= w.Right && by <= w.Bottom;
}

// The text of one window row without its trailing spaces.
std::string row_text(const CONSOLE_SCREEN_BUFFER_INFO &info, int by) {
    const SMALL_RECT &w = info.srWindow;
    std::string text(static_cast<std::size_t>(w.Right - w.Left + 1), ' ');
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterA(console_output(), text.data(), static_cast<DWORD>(text.size()),
                                     {w.Left, static_cast<SHORT>(by)}, &read))
        read = 0;
    text.resize(read);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// One cell of the visible window; false outside it or with no console of ours in place.
bool read_cell(int x, int y, CHAR_INFO &cell) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    COORD at;
    if (!screen_info(info) || !window_cell(info, x, y, at))
        return false;
    SMALL_RECT region = {at.X, at.Y, at.X, at.Y};
    return ReadConsoleOutputA(console_output(), &cell, {1, 1}, {0, 0}, &region) &&
           region.Right == at.X && region.Bottom == at.Y;
}

// Appends bytes to a caller's buffer as far as they fit, keeping it terminated.
struct Output {
    char *dest;
    size_t size;
    size_t length = 0;
    void put(const char *bytes, size_t n) {
        if (dest && length + 1 < size) {
            size_t room = size - 1 - length;
            std::memcpy(dest + length, bytes, std::min(n, room));
            dest[length + std::min(n, room)] = '\0';
        }
        length += n;
    }
    void start() {
        if (dest && size > 0)
            dest[0] = '\0';
    }
};

} // namespace

extern "C" {

int conio_testing_begin(int width, int height) {
    // 0 would take the default in a geometry: here it is refused as the size it is.
    if (width == 0 || height == 0)
        return -1;
    conio_testing_console console{};
    console.width = width;
    console.height = height;
    return conio_testing_begin_with(&console);
}

int conio_testing_begin_with(const conio_testing_console *console) {
    if (!console)
        return -1;
    const int width = console->width ? console->width : 80;
    const int height = console->height ? console->height : 25;
    const int buffer_height = console->buffer_height ? console->buffer_height : height;
    const int top = console->window_top;
    const int cursor_x = console->cursor_x ? console->cursor_x : 1;
    const int cursor_y = console->cursor_y ? console->cursor_y : 1;
    const int attribute = console->attribute ? console->attribute : 7;
    if (width < 1 || width > kMaxSide || height < 1 || buffer_height < height ||
        buffer_height > kMaxSide || top < 0 || top > buffer_height - height || cursor_x < 1 ||
        cursor_x > width || cursor_y < 1 || cursor_y > height || attribute < 0 ||
        attribute > 0xFFFF)
        return -1;

    headless::Geometry g;
    g.width = width;
    g.height = buffer_height;
    g.window = {0, static_cast<SHORT>(top), static_cast<SHORT>(width - 1),
                static_cast<SHORT>(top + height - 1)};
    g.cursor = {static_cast<SHORT>(cursor_x - 1), static_cast<SHORT>(top + cursor_y - 1)};
    g.attributes = static_cast<WORD>(attribute);
    try {
        headless::install(g);
    } catch (const std::bad_alloc &) {
        return -1;
    }
    in_place = true;
    conio::reset_for_testing();
    return 0;
}

void conio_testing_end(void) {
    if (in_place)
        headless::uninstall();
    in_place = false;
    conio::reset_for_testing();
}

int conio_testing_type(const char *text) {
    if (!in_place || !text)
        return -1;
    std::vector<INPUT_RECORD> records;
    for (const char *c = text; *c; ++c) {
        const Keystroke k = keystroke_for(static_cast<unsigned char>(*c));
        records.push_back(key_record(true, k));
        records.push_back(key_record(false, k));
    }
    if (!queue(records))
        return -1;
    return static_cast<int>(records.size() / 2);
}

int conio_testing_press(int key, int modifiers) {
    if (!in_place || (modifiers & ~(CONIO_MOD_SHIFT | CONIO_MOD_CTRL | CONIO_MOD_ALT)))
        return -1;
    // The lower-case letters whose codes name no other key.
    if (key >= 'a' && key < CONIO_KEY_F1)
        key = key - 'a' + 'A';
    char character = 0;
    if (!character_for(key, modifiers, character))
        return -1;

    // A modifier key pressed alone carries its own state while it is down.
    DWORD own = 0, held = 0;
    for (const Modifier &m : kModifiers) {
        if (key == m.key) {
            own = m.held.flag;
            modifiers &= ~m.flag;
        }
        if (modifiers & m.flag)
            held |= m.held.flag;
    }
    const wincon::us_keyboard::Key pressed{vk(key), 0, is_enhanced(key)};
    std::vector<INPUT_RECORD> records;
    wincon::us_keyboard::append_keystroke(records, pressed, character, held, kModifierOrder, own);
    return queue(records) ? 0 : -1;
}

int conio_testing_keys_pending(void) {
    DWORD count = 0;
    if (!in_place || !GetNumberOfConsoleInputEvents(console_input(), &count) || count == 0)
        return 0;
    std::vector<INPUT_RECORD> records(count);
    DWORD read = 0;
    if (!PeekConsoleInputA(console_input(), records.data(), count, &read))
        return 0;
    return static_cast<int>(std::count_if(records.begin(), records.begin() + read, [](const INPUT_RECORD &r) {
        return r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown;
    }));
}

int conio_testing_row(int row, char *dest, size_t size) {
    Output out{dest, size};
    out.start();
    CONSOLE_SCREEN_BUFFER_INFO info;
    COORD cell;
    if (!screen_info(info) || !window_cell(info, 1, row, cell))
        return -1;
    const std::string text = row_text(info, cell.Y);
    out.put(text.data(), text.size());
    return static_cast<int>(out.length);
}

int conio_testing_screen(char *dest, size_t size) {
    Output out{dest, size};
    out.start();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!screen_info(info))
        return -1;
    std::vector<std::string> rows;
    for (int by = info.srWindow.Top; by <= info.srWindow.Bottom; ++by)
        rows.push_back(row_text(info, by));
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    for (const std::string &text : rows) {
        out.put(text.data(), text.size());
        out.put("\n", 1);
    }
    return static_cast<int>(out.length);
}

int conio_testing_char(int x, int y) {
    CHAR_INFO cell;
    return read_cell(x, y, cell) ? static_cast<unsigned char>(cell.Char.AsciiChar) : -1;
}

int conio_testing_attr(int x, int y) {
    CHAR_INFO cell;
    return read_cell(x, y, cell) ? cell.Attributes : -1;
}

int conio_testing_cursor(int *x, int *y) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!screen_info(info))
        return -1;
    if (x)
        *x = info.dwCursorPosition.X - info.srWindow.Left + 1;
    if (y)
        *y = info.dwCursorPosition.Y - info.srWindow.Top + 1;
    return 0;
}

int conio_testing_cursor_visible(void) {
    CONSOLE_CURSOR_INFO info;
    return cursor_info(info) && info.bVisible ? 1 : 0;
}

int conio_testing_cursor_size(void) {
    CONSOLE_CURSOR_INFO info;
    return cursor_info(info) ? static_cast<int>(info.dwSize) : 0;
}

unsigned long conio_testing_bells(void) { return in_place ? headless::bell_count() : 0; }

unsigned long conio_testing_slept(void) { return in_place ? headless::slept_milliseconds() : 0; }

} // extern "C"
