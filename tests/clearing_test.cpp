// Clearing and line scrolling read back from the console: what each operation blanks or moves
// inside the window, that nothing outside it changes, and which cursor each one acts on.
#include "console_fixture.h"
#include "screen_snapshot.h"

#include <conio.h>

#include <string>

using namespace fixture;

namespace {

using ClearingTest = ConsoleTest;

// Windows from column 2 to 79 are 79 - 2 + 1 = 78 cells wide, buffer columns 1 to 78.
const std::string kBlankWindowRow(78, ' ');

TEST_F(ClearingTest, DeleteAndInsertLineInAWindow) {
    for (bool insert : {false, true}) {
        // Both passes need a new start, since the first leaves its window, attribute and moved
        // rows behind.
        restart();
        fill_pattern();
        window(2, 9, 79, 20);
        textattr(0x3B);
        // The position is relative to the window: row 6 of a window whose top is 9 is screen row
        // 14, which is buffer row 13 counted from zero.
        gotoxy(1, 6);
        if (insert)
            insline();
        else
            delline();
        const char *what = insert ? "insline" : "delline";
        // Window rows 9..20 are buffer rows 8..19; the cursor's row is 13.
        const int blank = insert ? 13 : 19;
        EXPECT_EQ(row_text(blank, 1, 78), kBlankWindowRow) << what;
        EXPECT_EQ(attr_at(1, blank), 0x3B) << what;
        for (int y = 13; y <= 19; ++y) {
            if (y == blank)
                continue;
            // The row each line came from: after insline row 14 holds the old row 13, after
            // delline row 13 holds the old row 14.
            const int from = insert ? y - 1 : y + 1;
            ASSERT_EQ(char_at(1, y), pattern_char(1, from)) << what << " row " << y;
            ASSERT_EQ(char_at(78, y), pattern_char(78, from)) << what << " row " << y;
            ASSERT_EQ(attr_at(40, y), pattern_attr(from)) << what << " row " << y;
        }
        // The excluded rectangle starts at the cursor's row, so window rows above it, buffer rows
        // 8 to 12, must also still hold the pattern.
        EXPECT_TRUE(pattern_outside(1, 13, 78, 19)) << what;
        EXPECT_EQ(cursor().X, 1) << what;
        EXPECT_EQ(cursor().Y, 13) << what;
    }
}

// The moves at the buffer's edges: Wine's console would refuse a destination outside it.
TEST_F(ClearingTest, LineOperationsAtTheEdgesOfTheBuffer) {
    // Deleting the top row moves rows 1 to 24 up by one and leaves row 24 blank.
    fill_pattern();
    gotoxy(1, 1);
    delline();
    EXPECT_EQ(char_at(7, 0), pattern_char(7, 1));
    EXPECT_EQ(char_at(7, 23), pattern_char(7, 24));
    EXPECT_EQ(row_text(24), std::string(kWidth, ' '));

    // On the last row there is nothing below to push down, so the insertion only blanks that row.
    fill_pattern();
    gotoxy(1, kHeight);
    insline();
    EXPECT_EQ(row_text(24), std::string(kWidth, ' '));
    EXPECT_TRUE(pattern_outside(0, 24, 79, 24));

    // Inserting at the top moves rows 0 to 23 down by one, and the old row 24 is lost.
    fill_pattern();
    gotoxy(1, 1);
    insline();
    EXPECT_EQ(row_text(0), std::string(kWidth, ' '));
    EXPECT_EQ(char_at(7, 1), pattern_char(7, 0));
    EXPECT_EQ(char_at(7, 24), pattern_char(7, 23));
}

TEST_F(ClearingTest, InsertOnTheWindowsTopRowBlanksItAndTouchesNothingOutside) {
    fill_pattern();
    // In zero-based buffer terms this window covers columns 10 to 29 and rows 5 to 14. No gotoxy
    // follows, because setting the window puts the cursor on its top row.
    window(11, 6, 30, 15);
    insline();
    EXPECT_EQ(row_text(5, 10, 29), std::string(20, ' '));
    EXPECT_EQ(char_at(10, 6), pattern_char(10, 5));
    EXPECT_EQ(char_at(29, 14), pattern_char(29, 13));
    EXPECT_TRUE(pattern_outside(10, 5, 29, 14));
}

TEST_F(ClearingTest, LineOperationsOnARowBelowTheWindowChangeNothing) {
    fill_pattern();
    window(11, 6, 30, 15);
    // The window has 10 rows, so row 11 is the one just below it, buffer row 15. Neither operation
    // may act from there.
    gotoxy(1, 11);
    delline();
    insline();
    // A rectangle from 0 to -1 is empty and excludes no cell, so the whole screen must still hold
    // the pattern.
    EXPECT_TRUE(pattern_outside(0, 0, -1, -1));
}

TEST_F(ClearingTest, ClreolActsOnTheConsoleCursorUpToTheWindowsRightEdge) {
    window(11, 6, 30, 15);
    textattr(0x5D);
    struct Case {
        const char *what;
        COORD at;          // console cursor
        // With a count of 0 the last column works out as 0 + 0 - 1 = -1, an empty rectangle, so
        // the check covers the whole screen.
        int first, count;  // blanked columns
    } cases[] = {
        {"last column of the window", {29, 7}, 29, 1},
        {"beyond the right edge", {35, 8}, 0, 0},
        {"middle of a row", {20, 9}, 20, 10},
    };
    for (const Case &c : cases) {
        fill_pattern();
        // The order matters: gotoxy sets the library's own position, then the console cursor alone
        // is moved away. clreol must blank from the console cursor and leave curx and cury at 2.
        gotoxy(2, 2);
        SetConsoleCursorPosition(out(), c.at);
        clreol();
        if (c.count > 0) {
            EXPECT_EQ(row_text(c.at.Y, c.first, c.first + c.count - 1),
                      std::string(static_cast<std::size_t>(c.count), ' '))
                << c.what;
            EXPECT_EQ(attr_at(c.first, c.at.Y), 0x5D) << c.what;
        }
        EXPECT_TRUE(pattern_outside(c.first, c.at.Y, c.first + c.count - 1, c.at.Y)) << c.what;
        EXPECT_EQ(cursor().X, c.at.X) << c.what;
        EXPECT_EQ(cursor().Y, c.at.Y) << c.what;
        text_info ti;
        gettextinfo(&ti);
        EXPECT_EQ(ti.curx, 2) << c.what;
        EXPECT_EQ(ti.cury, 2) << c.what;
    }
}

TEST_F(ClearingTest, ClreolInTheFullScreenClearsTheWholeRow) {
    fill_pattern();
    gotoxy(1, 4);
    clreol();
    EXPECT_EQ(row_text(3), std::string(kWidth, ' '));
    EXPECT_TRUE(pattern_outside(0, 3, 79, 3));
}

TEST_F(ClearingTest, ClrscrPaintsTheWindowInTheAttributeAndHomesTheCursor) {
    fill_pattern();
    window(11, 6, 30, 15);
    textattr(0x4E);
    // The cursor is moved off the top left corner first, otherwise the homing checked below would
    // prove nothing.
    gotoxy(5, 5);
    clrscr();
    ScreenSnapshot screen;
    for (int y = 5; y <= 14; ++y)
        for (int x = 10; x <= 29; ++x) {
            ASSERT_EQ(screen.at(x, y).Char.AsciiChar, ' ') << x << "," << y;
            ASSERT_EQ(screen.at(x, y).Attributes, 0x4E) << x << "," << y;
        }
    EXPECT_TRUE(pattern_outside(10, 5, 29, 14));
    // The console cursor is in buffer columns and rows from zero, while wherex and wherey count
    // from 1 within the window, so (10, 5) and (1, 1) are the same cell.
    EXPECT_EQ(cursor().X, 10);
    EXPECT_EQ(cursor().Y, 5);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
}

// Windows that window() accepts with their edges crossed: nothing is cleared (the console is
// never handed a negative count, nor a loop over negative rows), the cursor still goes home.
TEST_F(ClearingTest, ClrscrInAWindowWithCrossedEdgesClearsNothing) {
    struct Case {
        // Right - left + 1 gives widths of -9 and 0 for the first two, and bottom - top + 1 gives
        // heights of -7 and -4 for the others, so both the zero and the negative sizes are tried.
        int left, top, right, bottom;
    } cases[] = {{30, 5, 20, 10}, {21, 5, 20, 10}, {1, 5, 10, -3}, {1, 10, 10, 5}};
    for (const Case &c : cases) {
        fill_pattern();
        window(c.left, c.top, c.right, c.bottom);
        clrscr();
        EXPECT_TRUE(pattern_outside(0, 0, -1, -1)) << c.left << "," << c.top;
        text_info ti;
        gettextinfo(&ti);
        EXPECT_EQ(ti.curx, 1);
        EXPECT_EQ(ti.cury, 1);
    }
}

} // namespace
