// Rectangle copies read back from the console: the cell-pair format, copies over themselves,
// rectangles partly outside the screen buffer, and the rectangles that copy nothing.
#include "console_fixture.h"
#include "screen_snapshot.h"

#include <conio.h>

#include <climits>
#include <vector>

using namespace fixture;

namespace {

using TextBlocksTest = ConsoleTest;

using Pairs = std::vector<unsigned char>;

// What a freshly read block must hold for buffer cell (x, y) of the pattern.
void expect_pattern_pair(const Pairs &pairs, std::size_t i, int x, int y) {
    EXPECT_EQ(pairs[2 * i], static_cast<unsigned char>(pattern_char(x, y))) << x << "," << y;
    EXPECT_EQ(pairs[2 * i + 1], pattern_attr(y)) << x << "," << y;
}

TEST_F(TextBlocksTest, GettextReadsCellPairsRowByRow) {
    fill_pattern();
    Pairs pairs(2 * 4 * 3, 0xEE);
    EXPECT_EQ(gettext(5, 2, 8, 4, pairs.data()), 1);
    std::size_t i = 0;
    for (int y = 1; y <= 3; ++y)
        for (int x = 4; x <= 7; ++x)
            expect_pattern_pair(pairs, i++, x, y);
}

TEST_F(TextBlocksTest, GettextThenPuttextLeavesTheScreenAsItWas) {
    fill_pattern();
    put_text(10, 5, "hi", 0x9F); // bit 7 survives the round trip
    Pairs pairs(2 * 30 * 8);
    ASSERT_EQ(gettext(3, 4, 32, 11, pairs.data()), 1);
    EXPECT_EQ(pairs[2 * (2 * 30 + 8) + 1], 0x9F);
    ASSERT_EQ(puttext(3, 4, 32, 11, pairs.data()), 1);
    EXPECT_EQ(attr_at(10, 5), 0x9F);
    EXPECT_EQ(attr_at(11, 5), 0x9F);
    EXPECT_TRUE(pattern_outside(10, 5, 11, 5));
}

TEST_F(TextBlocksTest, PuttextTakesTheAttributeAsAnUnsignedByte) {
    const unsigned char pairs[] = {'a', 0xF0, 'b', 0x81, 'c', 0x07};
    EXPECT_EQ(puttext(2, 3, 4, 3, pairs), 1);
    EXPECT_EQ(row_text(2, 1, 3), "abc");
    EXPECT_EQ(attr_at(1, 2), 0xF0);
    EXPECT_EQ(attr_at(2, 2), 0x81);
    EXPECT_EQ(attr_at(3, 2), 0x07);
}

TEST_F(TextBlocksTest, MovetextCopiesOverItselfInEveryDirection) {
    struct Case {
        int left, top, right, bottom, destleft, desttop;
    } cases[] = {
        {1, 1, 10, 2, 6, 1},    // five columns right, over itself
        {20, 5, 40, 9, 17, 5},  // three columns left
        {30, 10, 50, 20, 30, 12}, // two rows down
        {30, 10, 50, 20, 28, 7},  // up and left
    };
    for (const Case &c : cases) {
        fill_pattern();
        window(3, 3, 60, 20);
        gotoxy(4, 5);
        EXPECT_EQ(movetext(c.left, c.top, c.right, c.bottom, c.destleft, c.desttop), 1);
        const int w = c.right - c.left + 1, h = c.bottom - c.top + 1;
        const int dx = c.destleft - 1, dy = c.desttop - 1;
        ScreenSnapshot screen;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const CHAR_INFO &got = screen.at(dx + x, dy + y);
                ASSERT_EQ(got.Char.AsciiChar, pattern_char(c.left - 1 + x, c.top - 1 + y))
                    << c.left << "," << c.top << " cell " << x << "," << y;
                ASSERT_EQ(got.Attributes, pattern_attr(c.top - 1 + y));
            }
        // Source cells the destination does not cover keep their own contents.
        EXPECT_EQ(screen.at(c.left - 1, c.top - 1).Char.AsciiChar ==
                      pattern_char(c.left - 1, c.top - 1),
                  c.left - 1 < dx || c.top - 1 < dy);
        // The window and both cursors stay as they were.
        text_info ti;
        gettextinfo(&ti);
        EXPECT_EQ(ti.winleft, 3);
        EXPECT_EQ(ti.winbottom, 20);
        EXPECT_EQ(ti.curx, 4);
        EXPECT_EQ(ti.cury, 5);
        EXPECT_EQ(cursor().X, 5);
        EXPECT_EQ(cursor().Y, 6);
    }
}

// Wine writes nothing for a region that starts left of or above the buffer; the library cuts
// the region to the buffer first, so the cells inside show on both.
TEST_F(TextBlocksTest, PuttextPartlyOutsideTheBufferShowsTheCellsInside) {
    fill_pattern();
    Pairs pairs;
    for (int i = 0; i < 6 * 3; ++i) {
        pairs.push_back(static_cast<unsigned char>('A' + i));
        pairs.push_back(0x4E);
    }
    // Columns -3..2 and rows -1..1 of the buffer, six cells by three.
    ASSERT_EQ(puttext(-2, 0, 3, 2, pairs.data()), 1);
    EXPECT_EQ(row_text(0, 0, 2), "JKL");
    EXPECT_EQ(row_text(1, 0, 2), "PQR");
    EXPECT_EQ(attr_at(2, 1), 0x4E);
    // Beyond the right and bottom edges.
    ASSERT_EQ(puttext(78, 24, 83, 26, pairs.data()), 1);
    EXPECT_EQ(row_text(23, 77, 79), "ABC");
    EXPECT_EQ(row_text(24, 77, 79), "GHI");
    SMALL_RECT changed[] = {{0, 0, 2, 1}, {77, 23, 79, 24}};
    ScreenSnapshot screen;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool inside = false;
            for (const SMALL_RECT &r : changed)
                inside |= x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
            if (!inside) {
                ASSERT_EQ(screen.at(x, y).Char.AsciiChar, pattern_char(x, y)) << x << "," << y;
            }
        }
}

TEST_F(TextBlocksTest, GettextPartlyOutsideTheBufferReadsBlanksThere) {
    fill_pattern();
    Pairs pairs(2 * 4 * 2, 0xEE);
    // Columns 77..80 of rows 24..25: the last column lies beyond the buffer, the last row too.
    ASSERT_EQ(gettext(78, 24, 81, 25, pairs.data()), 1);
    expect_pattern_pair(pairs, 0, 77, 23);
    expect_pattern_pair(pairs, 2, 79, 23);
    expect_pattern_pair(pairs, 6, 79, 24);
    for (std::size_t i : {3u, 7u}) {
        EXPECT_EQ(pairs[2 * i], ' ');
        EXPECT_EQ(pairs[2 * i + 1], 7);
    }
    Pairs outside(2 * 2, 0xEE);
    ASSERT_EQ(gettext(-10, -10, -9, -10, outside.data()), 1);
    EXPECT_EQ(outside, (Pairs{' ', 7, ' ', 7}));
}

TEST_F(TextBlocksTest, MovetextFromAndToPartlyOutsideTheBuffer) {
    fill_pattern();
    // Screen rows 24..26: the last lies beyond the buffer and arrives as blanks.
    ASSERT_EQ(movetext(1, 24, 3, 26, 5, 2), 1);
    EXPECT_EQ(row_text(1, 4, 6), row_text(23, 0, 2));
    EXPECT_EQ(row_text(2, 4, 6), row_text(24, 0, 2));
    EXPECT_EQ(row_text(3, 4, 6), "   ");
    EXPECT_EQ(attr_at(4, 3), 7);
    EXPECT_EQ(char_at(7, 3), pattern_char(7, 3));

    // A destination mostly beyond the buffer, from a source far wider than it: the cells that
    // land inside arrive, the rest are dropped.
    fill_pattern();
    ASSERT_EQ(movetext(1, 1, 100000, 1, 79, 3), 1);
    EXPECT_EQ(row_text(2, 78, 79), row_text(0, 0, 1));
    EXPECT_TRUE(pattern_outside(78, 2, 79, 2));
}

TEST_F(TextBlocksTest, RectanglesThatCopyNothing) {
    fill_pattern();
    Pairs pairs(16, 0xEE);
    const Pairs untouched = pairs;
    struct Case {
        const char *what;
        int left, top, right, bottom;
        int result; // of gettext and puttext; movetext gives 1 for 1 and 0 for -1
    } cases[] = {
        {"zero width", 5, 5, 4, 8, 1},
        {"zero height", 5, 5, 8, 4, 1},
        {"right two left of left", 5, 5, 3, 8, -1},
        {"bottom far above top", 5, 5, 8, -20, -1},
        {"both crossed", 5, 5, 0, 0, -1},
        {"cell pairs beyond any address", INT_MIN, 1, INT_MAX, INT_MAX, -1},
        {"corners at the ends of int", INT_MIN, INT_MIN, INT_MAX, INT_MAX, -1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(gettext(c.left, c.top, c.right, c.bottom, pairs.data()), c.result) << c.what;
        EXPECT_EQ(pairs, untouched) << c.what;
        EXPECT_EQ(puttext(c.left, c.top, c.right, c.bottom, pairs.data()), c.result) << c.what;
        EXPECT_EQ(movetext(c.left, c.top, c.right, c.bottom, 1, 1), c.result == 1 ? 1 : 0)
            << c.what;
    }
    EXPECT_EQ(gettext(1, 1, 2, 2, nullptr), -1);
    EXPECT_EQ(puttext(1, 1, 2, 2, nullptr), -1);
    EXPECT_TRUE(pattern_outside(0, 0, -1, -1));
}

// Rows are counted from the top of the visible window, wherever it lies in the buffer.
TEST_F(TextBlocksTest, RowsCountFromTheTopOfTheVisibleWindow) {
    REQUIRE_HEADLESS();
#ifndef _WIN32
    const conio_testing_console tall = {80, 25, 300, 150, 1, 1, 7};
    ASSERT_EQ(conio_testing_begin_with(&tall), 0);
    fill_pattern();
    Pairs pairs(2 * 2);
    ASSERT_EQ(gettext(3, 1, 4, 1, pairs.data()), 1);
    expect_pattern_pair(pairs, 0, 2, 150);
    ASSERT_EQ(movetext(3, 1, 4, 1, 3, 25), 1);
    EXPECT_EQ(char_at(3, 174), pattern_char(3, 150));
    EXPECT_EQ(char_at(3, 175), pattern_char(3, 175));
#endif
}

} // namespace
