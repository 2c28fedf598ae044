// Testing support for programs that use the library: an in-memory (headless) console put in
// place of the process's console, keys queued as the Windows console would queue them for a US
// keyboard, and the visible window read back in the library's screen coordinates (column 1 the
// buffer's first column, row 1 the window's top row). Putting a console in place or taking it
// away restarts the library, so its next call starts against the console now in place.
#include "conio_testing.h"

#include "console_registry.h"
#include "headless_console.h"
#include "library_state.h"
#include "us_layout.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

using namespace wincon;

bool in_place = false;

// The in-memory console, or null when none of ours is in place.
Console *testing_console() { return in_place ? registry::active() : nullptr; }

constexpr int kMaxSide = 32767; // positions are 16-bit

struct Keystroke {
    WORD vk;
    char ch;
    DWORD state;
};

INPUT_RECORD key_record(bool down, const Keystroke &k) {
    INPUT_RECORD r;
    std::memset(&r, 0, sizeof r);
    r.EventType = KEY_EVENT;
    r.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
    r.Event.KeyEvent.wRepeatCount = 1;
    r.Event.KeyEvent.wVirtualKeyCode = k.vk;
    r.Event.KeyEvent.uChar.AsciiChar = k.ch;
    r.Event.KeyEvent.dwControlKeyState = k.state;
    return r;
}

using us_layout::shifted_digits;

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
    if (c >= 'a' && c <= 'z')
        return {static_cast<WORD>(c - 'a' + 'A'), ch(c), 0};
    if (c >= 'A' && c <= 'Z')
        return {c, ch(c), SHIFT_PRESSED};
    if (c >= '0' && c <= '9')
        return {c, ch(c), 0};
    for (int d = 0; d < 10; ++d)
        if (shifted_digits[d] == ch(c))
            return {static_cast<WORD>('0' + d), ch(c), SHIFT_PRESSED};
    for (const us_layout::PunctuationKey &p : us_layout::punctuation) {
        if (p.plain == ch(c))
            return {p.vk, ch(c), 0};
        if (p.shifted == ch(c))
            return {p.vk, ch(c), SHIFT_PRESSED};
    }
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
        out = ctrl ? 0 : shift ? shifted_digits[key - '0'] : ch(key);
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
    DWORD state;
};
// The order in which their key-downs are queued; key-ups go the other way.
constexpr Modifier kModifiers[] = {
    {CONIO_MOD_CTRL, CONIO_KEY_CTRL, LEFT_CTRL_PRESSED},
    {CONIO_MOD_ALT, CONIO_KEY_ALT, LEFT_ALT_PRESSED},
    {CONIO_MOD_SHIFT, CONIO_KEY_SHIFT, SHIFT_PRESSED},
};

// A cell position of the visible window, or false outside it.
bool window_cell(const Console &c, int x, int y, int &bx, int &by) {
    bx = c.window.Left + x - 1;
    by = c.window.Top + y - 1;
    return x >= 1 && y >= 1 && bx <= c.window.Right && by <= c.window.Bottom;
}

// The length of a window row's text without its trailing spaces.
int trimmed_length(const Console &c, int by) {
    const Cell *row = c.screen.row(by);
    int n = c.window.Right - c.window.Left + 1;
    while (n > 0 && row[c.window.Left + n - 1].ch == ' ')
        --n;
    return n;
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

void put_row(const Console &c, int by, Output &out) {
    const Cell *row = c.screen.row(by);
    int n = trimmed_length(c, by);
    for (int x = 0; x < n; ++x)
        out.put(&row[c.window.Left + x].ch, 1);
}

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
    Console *c = testing_console();
    if (!c || !text)
        return -1;
    int count = 0;
    for (; *text; ++text, ++count) {
        Keystroke k = keystroke_for(static_cast<unsigned char>(*text));
        c->input.push_back(key_record(true, k));
        c->input.push_back(key_record(false, k));
    }
    return count;
}

int conio_testing_press(int key, int modifiers) {
    Console *c = testing_console();
    if (!c || (modifiers & ~(CONIO_MOD_SHIFT | CONIO_MOD_CTRL | CONIO_MOD_ALT)))
        return -1;
    // The lower-case letters whose codes name no other key.
    if (key >= 'a' && key < CONIO_KEY_F1)
        key = key - 'a' + 'A';
    char character = 0;
    if (!character_for(key, modifiers, character))
        return -1;

    // A modifier key pressed alone carries its own state while it is down.
    DWORD own = 0;
    for (const Modifier &m : kModifiers)
        if (key == m.key) {
            own = m.state;
            modifiers &= ~m.flag;
        }
    const DWORD enhanced = is_enhanced(key) ? ENHANCED_KEY : 0;

    std::vector<INPUT_RECORD> records;
    DWORD state = 0;
    for (const Modifier &m : kModifiers)
        if (modifiers & m.flag) {
            state |= m.state;
            records.push_back(key_record(true, {vk(m.key), 0, state}));
        }
    const WORD code = vk(key);
    records.push_back(key_record(true, {code, character, state | own | enhanced}));
    records.push_back(key_record(false, {code, character, state | enhanced}));
    for (auto m = std::rbegin(kModifiers); m != std::rend(kModifiers); ++m)
        if (modifiers & m->flag) {
            state &= ~m->state;
            records.push_back(key_record(false, {vk(m->key), 0, state}));
        }
    c->input.insert(c->input.end(), records.begin(), records.end());
    return 0;
}

int conio_testing_keys_pending(void) {
    Console *c = testing_console();
    if (!c)
        return 0;
    return static_cast<int>(std::count_if(c->input.begin(), c->input.end(), [](const INPUT_RECORD &r) {
        return r.EventType == KEY_EVENT && r.Event.KeyEvent.bKeyDown;
    }));
}

int conio_testing_row(int row, char *dest, size_t size) {
    Output out{dest, size};
    out.start();
    Console *c = testing_console();
    int bx = 0, by = 0;
    if (!c || !window_cell(*c, 1, row, bx, by))
        return -1;
    put_row(*c, by, out);
    return static_cast<int>(out.length);
}

int conio_testing_screen(char *dest, size_t size) {
    Output out{dest, size};
    out.start();
    Console *c = testing_console();
    if (!c)
        return -1;
    int last = c->window.Top - 1;
    for (int by = c->window.Top; by <= c->window.Bottom; ++by)
        if (trimmed_length(*c, by) > 0)
            last = by;
    for (int by = c->window.Top; by <= last; ++by) {
        put_row(*c, by, out);
        out.put("\n", 1);
    }
    return static_cast<int>(out.length);
}

int conio_testing_char(int x, int y) {
    Console *c = testing_console();
    int bx = 0, by = 0;
    if (!c || !window_cell(*c, x, y, bx, by))
        return -1;
    return static_cast<unsigned char>(c->screen.at(bx, by).ch);
}

int conio_testing_attr(int x, int y) {
    Console *c = testing_console();
    int bx = 0, by = 0;
    if (!c || !window_cell(*c, x, y, bx, by))
        return -1;
    return c->screen.at(bx, by).attr;
}

int conio_testing_cursor(int *x, int *y) {
    Console *c = testing_console();
    if (!c)
        return -1;
    if (x)
        *x = c->cursor.X - c->window.Left + 1;
    if (y)
        *y = c->cursor.Y - c->window.Top + 1;
    return 0;
}

int conio_testing_cursor_visible(void) {
    Console *c = testing_console();
    return c && c->cursor_info.bVisible ? 1 : 0;
}

int conio_testing_cursor_size(void) {
    Console *c = testing_console();
    return c ? static_cast<int>(c->cursor_info.dwSize) : 0;
}

unsigned long conio_testing_bells(void) { return in_place ? headless::bell_count() : 0; }

unsigned long conio_testing_slept(void) { return in_place ? headless::slept_milliseconds() : 0; }

} // extern "C"
