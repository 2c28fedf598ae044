// What the screen-output files share: the conversion of absolute coordinates to console
// positions, the two output engines and the one-row moves of a region that the window
// scroll-up, delline and insline are made of.
#ifndef CONIO_SRC_SCREEN_OUTPUT_H
#define CONIO_SRC_SCREEN_OUTPUT_H

#include "library_state.h"

namespace conio {

// The console position of absolute coordinates (X, Y), both parts cut to 16 bits.
inline COORD console_position(int X, int Y) {
    return {static_cast<SHORT>(X), static_cast<SHORT>(Y + screen_info.srWindow.Top)};
}

// Writes the byte c at (*X, *Y) the way putch does, moving the position on.
void putch_at(int *X, int *Y, int attribute, char c);
// Writes s from (X, Y) the way cputs does; returns the final position as screenwidth * Y + X.
int cputs_at(int X, int Y, int attribute, const char *s);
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
