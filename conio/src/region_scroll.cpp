// One-row moves of a screen region, the common core of the window scroll-up, delline and
// insline.
//
// Each is a scroll whose destination stays inside the region: for a move up the source starts
// one row below the region's top and lands on its top row; for a move down the source ends one
// row above its bottom and lands one row lower. The region itself is the clip, so the cells
// come out as for a move of the whole region with its destination one row outside it, which a
// Windows console clips but Wine's console refuses at the buffer's edge. A one-row region
// carries no cell and is only blanked. The region is cut to the screen buffer first, as the
// console would cut it.
#include "screen_output.h"

namespace conio {

namespace {

CHAR_INFO blank_cell(int attribute) {
    CHAR_INFO fill;
    fill.Char.UnicodeChar = 0;
    fill.Char.AsciiChar = ' ';
    fill.Attributes = static_cast<WORD>(attribute);
    return fill;
}

void scroll_region(int left, int top, int right, int bottom, int attribute, bool up) {
    const long long offset = screen_info.srWindow.Top;
    SMALL_RECT region;
    if (!clip_to_buffer(left, top + offset, right, bottom + offset, region))
        return;
    if (region.Top == region.Bottom) {
        fill_blanks({region.Left, region.Top}, static_cast<DWORD>(region.Right - region.Left + 1),
                    attribute);
        return;
    }
    SMALL_RECT source = region;
    COORD destination = {region.Left, region.Top};
    if (up) {
        ++source.Top;
    } else {
        --source.Bottom;
        ++destination.Y;
    }
    const CHAR_INFO fill = blank_cell(attribute);
    ScrollConsoleScreenBufferA(hStdout, &source, &region, destination, &fill);
}

} // namespace

void scroll_region_up(int left, int top, int right, int bottom, int attribute) {
    scroll_region(left, top, right, bottom, attribute, true);
}

void scroll_region_down(int left, int top, int right, int bottom, int attribute) {
    scroll_region(left, top, right, bottom, attribute, false);
}

} // namespace conio
