// The text window and the cursor, in the library's three coordinate systems: window
// coordinates (1-based, relative to the text window) at the interface, screen coordinates
// (1-based, rows from the top of the visible console window) for the window's bounds, and
// absolute coordinates (0-based, rows from the top of the visible window) inside. Every
// console position adds srWindow.Top of the cached screen information.
#include "library_state.h"

namespace conio {

void gotoxy_abs(int X, int Y) {
    const COORD position = console_position(X, Y);
    SetConsoleCursorPosition(hStdout, position);
    CONIO_TRACE_ENTRY("gotoxy_abs", "x %d, y %d", static_cast<int>(position.X),
                static_cast<int>(position.Y));
}

int wherexy_abs() {
    GetConsoleScreenBufferInfo(hStdout, &screen_info);
    int X = static_cast<unsigned short>(screen_info.dwCursorPosition.X);
    int Y = static_cast<unsigned short>(screen_info.dwCursorPosition.Y - screen_info.srWindow.Top);
    if (X > 255 || Y > 255)
        CONIO_TRACE_ENTRY("wherexy_abs", "x %d, y %d !! type overflow", X, Y);
    else
        CONIO_TRACE_ENTRY("wherexy_abs", "x %d, y %d", X, Y);
    return Y * 256 + X;
}

} // namespace conio

using namespace conio;

extern "C" {

void gotoxy(int x, int y) {
    conio_init();
    state.cury = y;
    state.curx = x;
    gotoxy_abs(state.winleft + x - 2, state.wintop + y - 2);
}

int wherex(void) {
    conio_init();
    int X = wherexy_abs() & 0xFF;
    state.curx = X - state.winleft + 2;
    return state.curx;
}

int wherey(void) {
    conio_init();
    int Y = (wherexy_abs() >> 8) & 0xFF;
    state.cury = Y - state.wintop + 2;
    return state.cury;
}

void window(int left, int top, int right, int bottom) {
    conio_init();
    CONIO_TRACE_ENTRY("window", "x1 %d, y1 %d, x2 %d, y2 %d", left, top, right, bottom);
    if (left < 1 || top < 1 || right > state.screenwidth || bottom > state.screenheight)
        return;
    state.winleft = left;
    state.wintop = top;
    state.winright = right;
    state.winbottom = bottom;
    gotoxy(1, 1);
}

} // extern "C"
