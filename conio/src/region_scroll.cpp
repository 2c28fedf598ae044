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

#include <algorithm>

namespace conio {

namespace {

// The region in console positions, cut to the screen buffer; false when nothing is left.
bool region_in_buffer(int left, int top, int right, int bottom, SMALL_RECT &region) {
    const long long offset = screen_info.srWindow.Top;
    const long long l = std::max<long long>(left, 0);
    const long long t = std::max<long long>(top + offset, 0);
    const long long r = std::min<long long>(right, screen_info.dwSize.X - 1);
    const long long b = std::min<long long>(bottom + offset, screen_info.dwSize.Y - 1);
    if (r < l || b < t)
        return false;
    region = {static_cast<SHORT>(l), static_cast<SHORT>(t), static_cast<SHORT>(r),
              static_cast<SHORT>(b)};
    return true;
}

CHAR_INFO blank_cell(int attribute) {
    CHAR_INFO fill;
    fill.Char.UnicodeChar = 0;
    fill.Char.AsciiChar = ' ';
    fill.Attributes = static_cast<WORD>(attribute);
    return fill;
}

void blank_row(const SMALL_RECT &row, int attribute) {
    const DWORD count = static_cast<DWORD>(row.Right - row.Left + 1);
    const COORD start = {row.Left, row.Top};
    DWORD written = 0;
    FillConsoleOutputCharacterA(hStdout, ' ', count, start, &written);
    FillConsoleOutputAttribute(hStdout, static_cast<WORD>(attribute), count, start, &written);
}

void scroll_region(int left, int top, int right, int bottom, int attribute, bool up) {
    SMALL_RECT region;
    if (!region_in_buffer(left, top, right, bottom, region))
        return;
    if (region.Top == region.Bottom) {
        blank_row(region, attribute);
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
