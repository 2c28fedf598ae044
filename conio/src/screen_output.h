// What the screen-output files share: the cut of a rectangle to the screen buffer, a run of
// blanks, the two output engines and the one-row moves of a region that the window
// scroll-up, delline and insline are made of.
#ifndef CONIO_SRC_SCREEN_OUTPUT_H
#define CONIO_SRC_SCREEN_OUTPUT_H

#include "library_state.h"

#include <cstdarg>

#include <algorithm>

namespace conio {

// The part of a rectangle of console positions (inclusive, of any range) inside the screen
// buffer; false when there is none.
inline bool clip_to_buffer(long long left, long long top, long long right, long long bottom,
                           SMALL_RECT &region) {
    const long long l = std::max(left, 0LL), t = std::max(top, 0LL);
    const long long r = std::min<long long>(right, screen_info.dwSize.X - 1);
    const long long b = std::min<long long>(bottom, screen_info.dwSize.Y - 1);
    if (r < l || b < t)
        return false;
    region = {static_cast<SHORT>(l), static_cast<SHORT>(t), static_cast<SHORT>(r),
              static_cast<SHORT>(b)};
    return true;
}

// Writes `count` spaces in the attribute from the console position `start` on.
void fill_blanks(COORD start, DWORD count, int attribute);

// Writes the byte c at (*X, *Y) the way putch does, moving the position on.
void putch_at(int *X, int *Y, int attribute, char c);
// Writes s from (X, Y) the way cputs does; returns the final position as screenwidth * Y + X.
int cputs_at(int X, int Y, int attribute, const char *s);
// cprintf with its arguments as a list.
int cprintf_args(const char *format, va_list args);
// Scrolls the text window up one row: its top row is lost, its bottom row becomes spaces in
// the attribute.
void scroll_window_up(int attribute);

// Moves the rows of a region one row up (its top row lost) or down (its bottom row lost),
// blanking the row left behind with spaces in the attribute. The region is inclusive, in
// absolute coordinates; only its cells inside the screen buffer change.
void scroll_region_up(int left, int top, int right, int bottom, int attribute);
void scroll_region_down(int left, int top, int right, int bottom, int attribute);

} // namespace conio

#endif
