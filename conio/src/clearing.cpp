// Clearing the window or the rest of a row, and deleting or inserting a row of the window,
// with spaces in the current attribute.
//
// The operations differ in which cursor they act on: clreol on the console's real cursor,
// delline and insline on the remembered one (cury); clrscr on the whole window, leaving the
// cursor at its top-left.
#include "screen_output.h"

namespace conio {

void fill_blanks(COORD start, DWORD count, int attribute) {
    DWORD written = 0;
    FillConsoleOutputCharacterA(hStdout, ' ', count, start, &written);
    FillConsoleOutputAttribute(hStdout, static_cast<WORD>(attribute), count, start, &written);
}

namespace {

void blank_cells(int X, int Y, int count) {
    fill_blanks(console_position(X, Y), static_cast<DWORD>(count), state.attribute);
}

// The absolute row of the remembered cursor.
int cursor_row() { return state.wintop + state.cury - 2; }

} // namespace

} // namespace conio

using namespace conio;

extern "C" {

void clrscr(void) {
    conio_init();
    // A window of no width clears nothing; nor does one whose top is row 0 (the rows are
    // counted as unsigned from wintop - 1, which is then past every bottom).
    const int width = state.winright - state.winleft + 1;
    if (width > 0 && state.wintop >= 1)
        for (int r = state.wintop - 1; r < state.winbottom; ++r)
            blank_cells(state.winleft - 1, r, width);
    gotoxy(1, 1);
}

void clreol(void) {
    conio_init();
    const int packed = wherexy_abs();
    const int X = packed & 0xFF;
    const int Y = (packed >> 8) & 0xFF;
    const int count = state.winright - X;
    if (count > 0)
        blank_cells(X, Y, count);
}

void delline(void) {
    conio_init();
    scroll_region_up(state.winleft - 1, cursor_row(), state.winright - 1, state.winbottom - 1,
                     state.attribute);
}

void insline(void) {
    conio_init();
    scroll_region_down(state.winleft - 1, cursor_row(), state.winright - 1, state.winbottom - 1,
                       state.attribute);
}

} // extern "C"
