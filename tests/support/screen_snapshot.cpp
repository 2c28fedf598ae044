/*
 * Copies one screenful of cells in a single read, then compares those outside a rectangle with the
 * fill pattern and reports the first that differs.
 */
#include "screen_snapshot.h"

namespace fixture {

ScreenSnapshot::ScreenSnapshot(int top)
    : top_(top), cells_(static_cast<std::size_t>(kWidth * kHeight)) {
    // The rectangle's edges are inclusive, hence the - 1: top 5 reads rows 5 to 29.
    SMALL_RECT region = {0, static_cast<SHORT>(top), kWidth - 1,
                         static_cast<SHORT>(top + kHeight - 1)};
    ReadConsoleOutputA(out(), cells_.data(), {kWidth, kHeight}, {0, 0}, &region);
}

const CHAR_INFO &ScreenSnapshot::at(int x, int y) const {
    // y is a buffer row, not a snapshot row: with top 5, (3, 6) is index 83. Positions outside the
    // rows read are not checked.
    return cells_[static_cast<std::size_t>((y - top_) * kWidth + x)];
}

::testing::AssertionResult pattern_outside(int left, int top, int right, int bottom,
                                           int buffer_top) {
    ScreenSnapshot screen(buffer_top);
    for (int y = buffer_top; y < buffer_top + kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (x >= left && x <= right && y >= top && y <= bottom)
                continue;
            const CHAR_INFO &c = screen.at(x, y);
            if (c.Char.AsciiChar != pattern_char(x, y) || c.Attributes != pattern_attr(y))
                return ::testing::AssertionFailure()
                       << "cell " << x << "," << y << " holds '" << c.Char.AsciiChar
                       << "' in 0x" << std::hex << c.Attributes;
        }
    return ::testing::AssertionSuccess();
}

} // namespace fixture
