// All cells of the tests' 80 x 25 console read back in one call, for checks that look at
// every cell: where a check reads cell by cell, Wine takes a round trip per cell.
#ifndef CONIO_TESTS_SCREEN_SNAPSHOT_H
#define CONIO_TESTS_SCREEN_SNAPSHOT_H

#include "console_fixture.h"

namespace fixture {

class ScreenSnapshot {
public:
    // Reads buffer rows top to top + kHeight - 1.
    explicit ScreenSnapshot(int top = 0);
    const CHAR_INFO &at(int x, int y) const;

private:
    int top_;
    std::vector<CHAR_INFO> cells_;
};

// Checks that every cell outside the rectangle (left, top, right, bottom), 0-based inclusive
// buffer positions, still holds fill_pattern()'s character and attribute.
::testing::AssertionResult pattern_outside(int left, int top, int right, int bottom,
                                           int buffer_top = 0);

} // namespace fixture

#endif
