// Character output: the two engines behind putch and cputs, the window scroll-up they share,
// and cprintf.
//
// Both engines work in absolute coordinates (0-based column, row counted from the top of the
// visible console window), write one cell per byte with two console calls (character, then
// attribute), act on BEL, BS, LF and CR, wrap at the window's right edge and scroll the window
// at its bottom. They keep their own rules where they differ: putch_at writes only inside the
// visible window's size, takes BS at the left edge to the start of the previous row and
// scrolls only while wscroll is set; cputs_at writes wherever the position lies, takes BS to
// the end of the previous row and always scrolls.
#include "screen_output.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

extern "C" {
int wscroll = 1;
}

namespace conio {

namespace {

void write_cell(int X, int Y, char c, int attribute) {
    const COORD position = console_position(X, Y);
    const WORD attr = static_cast<WORD>(attribute);
    DWORD written = 0;
    WriteConsoleOutputCharacterA(hStdout, &c, 1, position, &written);
    WriteConsoleOutputAttribute(hStdout, &attr, 1, position, &written);
}

void bell() { MessageBeep(MB_ICONEXCLAMATION); }

constexpr char kBell = 7, kBackspace = 8, kLineFeed = 10, kCarriageReturn = 13;

} // namespace

void scroll_window_up(int attribute) {
    scroll_region_up(state.winleft - 1, state.wintop - 1, state.winright - 1,
                     state.winbottom - 1, attribute);
}

void putch_at(int *X, int *Y, int attribute, char c) {
    const text_info &s = state;
    switch (c) {
    case kLineFeed:
        ++*Y;
        break;
    case kCarriageReturn:
        *X = s.winleft - 1;
        break;
    case kBackspace:
        if (*X > s.winleft - 1) {
            --*X;
        } else if (*Y > s.wintop - 1) {
            --*Y;
            *X = s.winleft - 1;
        }
        break;
    case kBell:
        bell();
        break;
    default:
        if (*X < s.screenwidth && *Y < s.screenheight) {
            write_cell(*X, *Y, c, attribute);
            ++*X;
        }
        break;
    }
    if (*X >= s.winright) {
        *X = s.winleft - 1;
        ++*Y;
    }
    if (*Y >= s.winbottom) {
        if (wscroll != 0)
            scroll_window_up(attribute);
        --*Y;
    }
}

int cputs_at(int X, int Y, int attribute, const char *s) {
    const text_info &st = state;
    for (; *s != '\0'; ++s) {
        switch (*s) {
        case kBell:
            bell();
            break;
        case kBackspace:
            if (X > st.winleft - 1) {
                --X;
            } else if (Y > st.wintop - 1) {
                X = st.winright - 1;
                --Y;
            }
            break;
        case kLineFeed:
            ++Y;
            break;
        case kCarriageReturn:
            X = st.winleft - 1;
            break;
        default:
            write_cell(X, Y, *s, attribute);
            ++X;
            break;
        }
        if (X > st.winright - 1) {
            ++Y;
            X = st.winleft - 1;
        }
        if (Y > st.winbottom - 1) {
            scroll_window_up(attribute);
            --Y;
        }
    }
    // Packed in unsigned arithmetic: the product wraps instead of overflowing.
    return static_cast<int>(static_cast<unsigned>(st.screenwidth) * static_cast<unsigned>(Y) +
                            static_cast<unsigned>(X));
}

int cprintf_args(const char *format, va_list args) {
    if (format == nullptr)
        return -1;
    // Zeroed, so that whatever a formatter leaves unterminated (a cut text on some C
    // libraries, a failed conversion on others) still ends within the buffer.
    char text[2048] = {};
    int result = std::vsnprintf(text, sizeof text, format, args);
    text[sizeof text - 1] = '\0';
    // C99 formatters report the full length of a cut text, older Windows ones -1.
    if (result < 0 || result > static_cast<int>(sizeof text) - 1)
        result = -1;
    cputs(text);
    return result;
}

} // namespace conio

using namespace conio;

extern "C" {

int putch(int c) {
    conio_init();
    const int packed = wherexy_abs();
    int X = packed & 0xFF;
    int Y = (packed >> 8) & 0xFF;
    putch_at(&X, &Y, state.attribute, static_cast<char>(c));
    gotoxy_abs(X, Y);
    state.curx = X - state.winleft + 2;
    state.cury = Y - state.wintop + 2;
    return c;
}

int cputs(const char *s) {
    conio_init();
    if (s == nullptr)
        s = "";
    const int packed = static_cast<int>(
        static_cast<unsigned>(cputs_at(state.curx + state.winleft - 2,
                                       state.cury + state.wintop - 2, state.attribute, s)) %
        65536u);
    gotoxy(packed % state.screenwidth - state.winleft + 2,
           packed / state.screenwidth - state.wintop + 2);
    const std::size_t length = std::strlen(s);
    return length == 0 ? 0 : static_cast<signed char>(s[length - 1]);
}

int cprintf(const char *format, ...) {
    va_list args;
    va_start(args, format);
    const int result = cprintf_args(format, args);
    va_end(args);
    return result;
}

} // extern "C"
