#include "least_bytes.h"

#include <algorithm>

namespace bench {

namespace {

std::size_t digits(int n) {
    std::size_t d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

std::size_t utf8_length(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The parameter that selects a colour: 30-37, 90-97 (foreground) or 40-47, 100-107.
std::size_t colour_parameter(int colour, bool background) {
    return background && colour >= 8 ? 3 : 2;
}

// Bytes that move the cursor from (cx, cy) to (x, y). cx may equal the width: the cursor then
// waits to wrap, and the next character lands at the start of the following row.
std::size_t move_cost(int cx, int cy, int x, int y, bool gap_writable, int width, int height) {
    if (cx == x && cy == y)
        return 0;
    if (cx == width && x == 0 && y == cy + 1 && y < height)
        return 0;
    auto forward = [](int n) { return n == 1 ? std::size_t{3} : 3 + digits(n); };
    // Absolute: CSI row;col H, or CSI row H for the first column.
    std::size_t best = 3 + digits(y + 1) + (x > 0 ? 1 + digits(x + 1) : 0);
    if (y == cy && cx < width) {
        if (x > cx) {
            best = std::min(best, forward(x - cx));
            if (gap_writable)
                best = std::min<std::size_t>(best, static_cast<std::size_t>(x - cx));
        } else {
            best = std::min<std::size_t>(best, x == 0 ? 1 : static_cast<std::size_t>(cx - x)); // CR or BS
        }
    }
    if (y == cy + 1) {
        if (x == cx && cx < width)
            best = std::min<std::size_t>(best, 1); // LF
        best = std::min(best, 2 + (x > 0 ? forward(x) : 0)); // CR LF
    }
    return best;
}

} // namespace

std::size_t least_bytes(const Screen &screen) {
    const int width = screen.width(), height = screen.height();
    const Cell blank = canonical(Cell{});
    std::size_t total = 0;
    int cx = 0, cy = 0;
    int fg = 7, bg = 0; // the pen, canonical
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Cell c = canonical(screen.at(x, y));
            if (c == blank)
                continue;
            // Cells skipped on the same row are blank: spaces in a black background pen would
            // draw them as they are.
            total += move_cost(cx, cy, x, y, bg == 0, width, height);
            bool is_space = c.ch == U' ';
            std::size_t parameters = 0, count = 0;
            if (!is_space && c.fg != fg) {
                parameters += colour_parameter(c.fg, false);
                ++count;
                fg = c.fg;
            }
            if (c.bg != bg) {
                parameters += colour_parameter(c.bg, true);
                ++count;
                bg = c.bg;
            }
            if (c.bold || c.underline) {
                parameters += 1;
                ++count;
            }
            if (count > 0)
                total += 3 + parameters + (count - 1);
            total += utf8_length(c.ch);
            cx = x + 1;
            cy = y;
        }
    }
    return total;
}

} // namespace bench
